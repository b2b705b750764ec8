// The one exercise setup: what the command line's files make of the exercise, and the built
// exercise driving whichever window attaches to it.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "common/locale_format.h"
#include "exercise/exercise_choice.h"
#include "exercise/exercise_setup.h"
#include "rhythm/metre_catalogue.h"
#include "tests/support/fake_view.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"

namespace battues {
namespace {

namespace fs = std::filesystem;

// A private folder, removed at the end.
struct Folder {
    Folder() {
        const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
        path = fs::temp_directory_path() / ("battues-setup-" + std::to_string(unique));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path write(const std::string& name, const std::string& text) const {
        const fs::path file = path / fs::u8path(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    fs::path path;
};

TEST(ExerciseChoice, NoFileIsTheFullExerciseOneFileItsExerciseAndABadOneItsMessage) {
    const Folder folder;
    const fs::path good = folder.write("débutants.battues",
                                       "nom = \"Débutants\"\n"
                                       "battues = [\"2 temps réguliers\", \"4 temps réguliers\"]\n"
                                       "questions = 3\n");
    const fs::path bad = folder.write("faux.battues", "nom = \"Faux\"\nbattues = [\"7 temps\"]\n");

    const ExerciseChoice none = chooseExercise({});
    EXPECT_TRUE(none.ok());
    EXPECT_TRUE(none.settings.isFull());

    const ExerciseChoice one = chooseExercise({good});
    ASSERT_TRUE(one.ok()) << one.error;
    EXPECT_EQ(one.settings.name, "Débutants");
    EXPECT_EQ(one.settings.battues,
              (std::vector<std::int32_t>{metreNamed("2 temps réguliers"), metreNamed("4 temps réguliers")}));
    EXPECT_EQ(one.settings.questions, 3);

    const ExerciseChoice refused = chooseExercise({bad});
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("« faux.battues »"), std::string::npos) << refused.error;
    EXPECT_NE(refused.error.find("ligne 2"), std::string::npos) << refused.error;

    const ExerciseChoice missing = chooseExercise({folder.path / "absent.battues"});
    EXPECT_FALSE(missing.ok());
    EXPECT_NE(missing.error.find("absent.battues"), std::string::npos) << missing.error;

    const ExerciseChoice two = chooseExercise({good, good});
    EXPECT_FALSE(two.ok());
    EXPECT_NE(two.error.find("un seul fichier"), std::string::npos) << two.error;
}

TEST(ExerciseSession, TheBuiltExerciseDrivesTheWindowAttachedToItAndNoneAfterItGoes) {
    testing::VirtualClock clock(36'000'000, 1);
    testing::RecordingPort port;
    TMidi midi(port, clock, nullptr);
    const FrenchLocaleFormat locale;
    const ExerciseSettings settings{"Débutants", {2, 5, 10}, std::nullopt, 4};
    const std::unique_ptr<ExerciseSession> session =
        startExercise({settings, midi, clock, locale, "/proc/battues-unwritable/results.txt"});
    EXPECT_EQ(session->settings(), settings);
    EXPECT_EQ(&session->clock(), static_cast<Clock*>(&clock));

    testing::FakeView window;
    session->attach(window);
    window.captions[Caption::Label9] = "Label9";
    session->exercise().exerciseStart();
    EXPECT_EQ(window.caption(Caption::Label9), "");
    EXPECT_EQ(window.caption(Caption::Label3), "Questions: 0");
    EXPECT_GT(window.pumps, 0);

    session->detach();
    const int pumps = window.pumps;
    session->exercise().exerciseStart();
    EXPECT_EQ(window.pumps, pumps);
}

}  // namespace
}  // namespace battues

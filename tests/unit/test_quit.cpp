#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "tests/support/exercise_fixture.h"

namespace battues {
namespace {

namespace fs = std::filesystem;
using testing::ExerciseFixture;

struct TempDir {
    TempDir() {
        const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
        path = fs::temp_directory_path() / ("battues-quit-" + std::to_string(unique));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

std::string contentOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int linesIn(const std::string& bytes) {
    int lines = 0;
    for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
    return lines;
}

TEST(Quit, WithoutAQuestionClosesAndWritesNothing) {
    TempDir dir;
    ExerciseFixture f(dir.path / "Solfanterra" / u8"Résultats.txt");
    f.exercise.BitBtn5Click();
    EXPECT_EQ(f.view.close_requests, 1);
    EXPECT_FALSE(fs::exists(dir.path / "Solfanterra"));
}

TEST(Quit, AfterAQuestionWritesTheLineOnceThenCloses) {
    TempDir dir;
    const fs::path file = dir.path / "Solfanterra" / u8"Résultats.txt";
    ExerciseFixture f(file);
    f.stopAt(f.clock.now() + 500);
    f.exercise.BitBtn1Click();
    f.exercise.BitBtn5Click();
    EXPECT_EQ(f.view.close_requests, 1);
    const std::string saved = contentOf(file);
    EXPECT_EQ(linesIn(saved), 2);
    EXPECT_EQ(saved.rfind("R\xE9sultat des tests\r\n", 0), 0u);
    EXPECT_NE(saved.find(", Questions: 1, Justes: 0, Fausses: 0, Abandons: 1, "), std::string::npos);
    // A second press while the program is ending adds no second line.
    f.exercise.BitBtn5Click();
    EXPECT_EQ(contentOf(file), saved);
    EXPECT_EQ(f.view.close_requests, 2);
}

TEST(Quit, TheLineNamesATeachersExerciseAndNotTheFullOne) {
    ExerciseSettings named;
    named.name = "Débutants";
    named.battues = {1, 2, 3};
    const struct {
        const char* what;
        ExerciseSettings settings;
        std::string title;  // in the file's bytes
    } cases[] = {
        {"the full exercise", ExerciseSettings::full(), " Reconnaissance auditive de battues , Questions: 1,"},
        {"a teacher's", named, " Reconnaissance auditive de battues (D\xE9" "butants) , Questions: 1,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path / "Solfanterra" / u8"Résultats.txt";
        ExerciseFixture f(file, c.settings);
        f.stopAt(f.clock.now() + 500);
        f.exercise.BitBtn1Click();
        f.exercise.BitBtn5Click();
        EXPECT_NE(contentOf(file).find(c.title), std::string::npos) << contentOf(file);
    }
}

TEST(Quit, AFailedSaveShowsTheErrorKeepsTheWindowAndTriesAgain) {
    TempDir dir;
    const fs::path file = dir.path / "Solfanterra" / u8"Résultats.txt";
    fs::create_directories(file);  // a folder stands where the file should be
    ExerciseFixture f(file);
    f.stopAt(f.clock.now() + 500);
    f.exercise.BitBtn1Click();
    const ScoreRecord before = f.exercise.record();
    f.exercise.BitBtn5Click();
    ASSERT_EQ(f.view.errors.size(), 1u);
    EXPECT_EQ(f.view.errors[0], "Ne peut ouvrir le fichier " + file.string() + ".");
    EXPECT_EQ(f.view.close_requests, 0);
    EXPECT_EQ(f.exercise.record().nbquestions, before.nbquestions);
    EXPECT_EQ(f.exercise.record().nbabandons, before.nbabandons);
    f.exercise.BitBtn5Click();
    EXPECT_EQ(f.view.errors.size(), 2u);
    EXPECT_EQ(f.view.close_requests, 0);
    fs::remove(file);
    f.exercise.BitBtn5Click();
    EXPECT_EQ(f.view.close_requests, 1);
    EXPECT_EQ(linesIn(contentOf(file)), 2);
}

TEST(Quit, QuittingDuringAPlaybackStopsIt) {
    TempDir dir;
    ExerciseFixture f(dir.path / u8"Résultats.txt");
    f.nextQuestionIs(30);
    f.clock.at(f.clock.now() + 2000, [&f] { f.view.queue([&f] { f.exercise.BitBtn5Click(); }); });
    f.exercise.BitBtn1Click();
    // Metre 30 plays 85 notes when left alone; the quit press ends it after the current one.
    EXPECT_LT(f.port.noteOns().size(), 12u);
    EXPECT_EQ(f.view.close_requests, 1);
    EXPECT_TRUE(fs::exists(dir.path / u8"Résultats.txt"));
}

// Every close keeps the exercise: one that can wait behaves as the quit button without its
// close request (the window closes itself), one that cannot wait tries the save with no box.
TEST(Quit, AWindowCloseSavesTheLineOnceAndLetsTheWindowGo) {
    TempDir dir;
    const fs::path file = dir.path / u8"Résultats.txt";
    {
        // With no question asked there is nothing to write (and that run is over).
        ExerciseFixture unasked(file);
        EXPECT_TRUE(unasked.exercise.windowClosing());
        EXPECT_FALSE(fs::exists(file));
    }
    ExerciseFixture f(file);
    f.stopAt(f.clock.now() + 500);
    f.exercise.BitBtn1Click();
    EXPECT_TRUE(f.exercise.windowClosing());
    EXPECT_EQ(f.view.close_requests, 0);
    const std::string saved = contentOf(file);
    EXPECT_EQ(linesIn(saved), 2);
    // The quit button, then the close its own request brings, add nothing.
    f.exercise.BitBtn5Click();
    EXPECT_TRUE(f.exercise.windowClosing());
    EXPECT_EQ(f.exercise.saveBeforeExit().outcome, ExitSave::Outcome::already_saved);
    EXPECT_EQ(contentOf(file), saved);
}

TEST(Quit, AWindowCloseWhoseSaveFailsKeepsTheWindowWithTheError) {
    TempDir dir;
    const fs::path file = dir.path / u8"Résultats.txt";
    fs::create_directories(file);
    ExerciseFixture f(file);
    f.stopAt(f.clock.now() + 500);
    f.exercise.BitBtn1Click();
    EXPECT_FALSE(f.exercise.windowClosing());
    ASSERT_EQ(f.view.errors.size(), 1u);
    EXPECT_EQ(f.view.errors[0], "Ne peut ouvrir le fichier " + file.string() + ".");
    fs::remove(file);
    EXPECT_TRUE(f.exercise.windowClosing());
    EXPECT_EQ(linesIn(contentOf(file)), 2);
}

TEST(Quit, AnExitThatCannotWaitTriesTheSaveOnceAndSaysWhatBecameOfIt) {
    TempDir dir;
    const fs::path file = dir.path / u8"Résultats.txt";
    ExerciseFixture f(file);
    EXPECT_EQ(f.exercise.saveBeforeExit().outcome, ExitSave::Outcome::nothing_to_save);
    f.stopAt(f.clock.now() + 500);
    f.exercise.BitBtn1Click();
    fs::create_directories(file);
    const ExitSave failed = f.exercise.saveBeforeExit();
    EXPECT_EQ(failed.outcome, ExitSave::Outcome::failed);
    EXPECT_EQ(failed.reason, "Ne peut ouvrir le fichier " + file.string() + ".");
    EXPECT_TRUE(f.view.errors.empty());
    fs::remove(file);
    EXPECT_EQ(f.exercise.saveBeforeExit().outcome, ExitSave::Outcome::saved);
    EXPECT_EQ(f.exercise.saveBeforeExit().outcome, ExitSave::Outcome::already_saved);
    EXPECT_EQ(linesIn(contentOf(file)), 2);
    EXPECT_EQ(f.view.close_requests, 0);
}

// A quit or a window's close handled in the message processing a question's start does (the
// quit key pressed right after the question key): the exercise is saved as it stood, and no
// question is asked after it, nor any metre played once the window has gone.
TEST(Quit, ACloseWhileAQuestionStartsAsksNothingMore) {
    const struct {
        const char* what;
        bool asked_before;  // one question asked and given up before
        void (*close)(Exercise&);
        int close_requests;
    } cases[] = {
        {"the quit button, first question", false, [](Exercise& e) { e.BitBtn5Click(); }, 1},
        {"the quit button, second question", true, [](Exercise& e) { e.BitBtn5Click(); }, 1},
        {"a window's close, first question", false, [](Exercise& e) { e.windowClosing(); }, 0},
        {"a window's close, second question", true, [](Exercise& e) { e.windowClosing(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir.path / u8"Résultats.txt";
        ExerciseFixture f(file);
        if (c.asked_before) {
            f.stopAt(f.clock.now() + 500);
            f.exercise.BitBtn1Click();
        }
        const std::size_t notes_before = f.port.noteOns().size();
        const std::int32_t asked = f.exercise.record().nbquestions;
        f.view.queue([&f, &c] { c.close(f.exercise); });
        f.exercise.BitBtn1Click();
        EXPECT_EQ(f.exercise.record().nbquestions, asked);
        EXPECT_EQ(f.port.noteOns().size(), notes_before);
        EXPECT_EQ(f.view.close_requests, c.close_requests);
        if (c.asked_before) {
            EXPECT_EQ(linesIn(contentOf(file)), 2);
            EXPECT_NE(contentOf(file).find(", Questions: 1, "), std::string::npos);
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
    }
}

TEST(Quit, AWindowCloseDuringAPlaybackStopsItAndSaves) {
    TempDir dir;
    ExerciseFixture f(dir.path / u8"Résultats.txt");
    f.nextQuestionIs(30);
    f.clock.at(f.clock.now() + 2000, [&f] { f.view.queue([&f] { f.exercise.windowClosing(); }); });
    f.exercise.BitBtn1Click();
    EXPECT_LT(f.port.noteOns().size(), 12u);
    EXPECT_EQ(linesIn(contentOf(dir.path / u8"Résultats.txt")), 2);
}

}  // namespace
}  // namespace battues

// The levels that ship with the program: each read by the exercise reader without a fault, and
// together a progression from the regular metres to all thirty.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "exercise/exercise_file.h"
#include "results/results_line.h"
#include "rhythm/metre_catalogue.h"

namespace battues {
namespace {

const std::filesystem::path levels_folder = BATTUES_LEVELS_DIR;

std::vector<std::filesystem::path> shippedLevels() {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(levels_folder))
        if (entry.path().extension() == ".battues") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::set<std::int32_t> setOf(const ExerciseSettings& settings) {
    return {settings.battues.begin(), settings.battues.end()};
}

TEST(ShippedLevels, EachIsReadWithoutFaultAndEachAddsMetresToTheOneBefore) {
    const std::vector<std::filesystem::path> files = shippedLevels();
    ASSERT_FALSE(files.empty()) << levels_folder;
    std::vector<ExerciseSettings> levels;
    for (const std::filesystem::path& file : files) {
        const ExerciseFileReading reading = readExerciseFile(file);
        ASSERT_TRUE(reading.ok()) << file << ": " << reading.message;
        levels.push_back(reading.settings);
    }
    const std::set<std::int32_t> regular = {metreNamed("2 temps réguliers"),
                                            metreNamed("3 temps réguliers"),
                                            metreNamed("4 temps réguliers")};
    EXPECT_EQ(setOf(levels.front()), regular);
    std::set<std::string> names;
    for (std::size_t i = 1; i < levels.size(); ++i) {
        const std::set<std::int32_t> before = setOf(levels[i - 1]);
        const std::set<std::int32_t> now = setOf(levels[i]);
        EXPECT_TRUE(std::includes(now.begin(), now.end(), before.begin(), before.end()))
            << files[i] << " drops metres of " << files[i - 1];
        EXPECT_GT(now.size(), before.size()) << files[i];
    }
    for (const ExerciseSettings& level : levels) {
        EXPECT_TRUE(names.insert(level.name).second) << level.name;
        // The results line keeps the name as the pupil saw it.
        EXPECT_EQ(writtenExerciseName(level.name), level.name);
    }
    EXPECT_EQ(setOf(levels.back()).size(), 30u);
}

}  // namespace
}  // namespace battues

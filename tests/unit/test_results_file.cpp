// The results file: the exercise line's text and the bytes on disk after a save.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "results/results_file.h"
#include "tests/support/results_tree.h"

namespace battues {
namespace {

namespace fs = std::filesystem;
using namespace battues::testing;

// ---------------------------------------------------------------------------------------------
// The exercise line.

struct LineCase {
    const char* name;
    ResultsLineValues line;
    const char* separator;
    std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ExerciseLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ExerciseLineTest, WritesTheExerciseAsThePupilSawIt) {
    const LineCase& c = GetParam();
    EXPECT_EQ(exerciseLine(c.line, FrenchLocaleFormat(c.separator)), c.expected);
}

const std::string title = " Reconnaissance auditive de battues ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ExerciseLineTest,
    ::testing::Values(
        LineCase{"WorkedExample", workedExampleAt(at(14, 7, 9)), ",",
                 "05/03/2024 14:07:09" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"},
        LineCase{"WorkedExampleWithPointSeparator", workedExampleAt(at(14, 7, 9)), ".",
                 "05/03/2024 14:07:09" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7.90 sec., Note: 12.85"},
        LineCase{"OneQuestionStillOpen", lineAtQuit(1, 0, 0, 0, 0.0, no_grade_yet, at(9, 30, 0)),
                 ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, "
                     "Rapidité: 0 sec., Note: 21"},
        LineCase{"AverageIsCutNotRounded", lineAtQuit(3, 3, 0, 0, 2.0, 20.0, at(9, 30, 0)), ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 3, Justes: 3, Fausses: 0, Abandons: 0, "
                     "Rapidité: 0,66 sec., Note: 20"},
        LineCase{"AverageCutAfterItsSeparator", lineAtQuit(1, 1, 0, 0, 123.456, 20.0, at(9, 30, 0)),
                 ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 1, Justes: 1, Fausses: 0, Abandons: 0, "
                     "Rapidité: 123, sec., Note: 20"},
        LineCase{"GradeOfSevenRightInTwentyFiveIsExact", lineAtQuit(25, 7, 18, 0, 50.0, 20.0 * 7 / 25, at(9, 30, 0)),
                 ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 25, Justes: 7, Fausses: 18, Abandons: 0, "
                     "Rapidité: 2 sec., Note: 5,6"},
        LineCase{"AtMidnightTheDateStandsAlone", workedExampleAt(at(0, 0, 0)), ",",
                 "05/03/2024" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"},
        LineCase{"OneSecondAfterMidnightKeepsTheTime", workedExampleAt(at(0, 0, 1)), ",",
                 "05/03/2024 00:00:01" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"},
        LineCase{"MidnightAndAFewMillisecondsKeepsTheTime", workedExampleAt(at(0, 0, 0, 250)),
                 ",",
                 "05/03/2024 00:00:00" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"}),
    [](const auto& info) { return std::string(info.param.name); });

// A teacher's exercise's name in the title part: in parentheses, with what would set the
// line's fields apart or break the line turned into blanks, and cut to a length every reader
// takes.
struct NameCase {
    const char* name;
    std::string exercise;
    std::string expectedTitle;  // between the time and ", Questions: "
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

class ExerciseNameLineTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(ExerciseNameLineTest, WritesTheNameInTheTitlePart) {
    const NameCase& c = GetParam();
    ResultsLineValues line = workedExampleAt(at(14, 7, 9));
    line.exerciseName = c.exercise;
    EXPECT_EQ(exerciseLine(line, FrenchLocaleFormat()),
              "05/03/2024 14:07:09 " + c.expectedTitle +
                  " , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                  "Rapidité: 7,90 sec., Note: 12,85");
}

const std::string eighty_letters(80, 'a');

INSTANTIATE_TEST_SUITE_P(
    Names, ExerciseNameLineTest,
    ::testing::Values(
        NameCase{"NoNameIsTheFullExercisesLine", "", "Reconnaissance auditive de battues"},
        NameCase{"AName", "Débutants", "Reconnaissance auditive de battues (Débutants)"},
        NameCase{"CommasColonsAndParenthesesBecomeBlanks", "Niveau 2 : mesures (3, 4)",
                 "Reconnaissance auditive de battues (Niveau 2 mesures 3 4)"},
        NameCase{"ALabelInTheNameCannotPassForTheLines", "x) , Questions: 99",
                 "Reconnaissance auditive de battues (x Questions 99)"},
        NameCase{"LineBreaksAndTabsBecomeOneBlank", "Niveau\r\n\t2\x7F", "Reconnaissance auditive de battues (Niveau 2)"},
        NameCase{"BlanksAroundAreTrimmed", "  Débutants  ", "Reconnaissance auditive de battues (Débutants)"},
        NameCase{"NothingLeftIsWrittenAsAQuestionMark", " (), ", "Reconnaissance auditive de battues (?)"},
        NameCase{"ALongNameIsCutToEightyCharacters", eighty_letters + "bcd",
                 "Reconnaissance auditive de battues (" + eighty_letters + ")"},
        // Characters, not bytes: "é" is two bytes and one character.
        NameCase{"TheCutFallsBetweenCharacters", std::string(79, 'a') + "éé",
                 "Reconnaissance auditive de battues (" + std::string(79, 'a') + "é)"},
        NameCase{"NoBlankIsLeftAtTheCut", std::string(79, 'a') + " b",
                 "Reconnaissance auditive de battues (" + std::string(79, 'a') + ")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultsFileEncoding, TheNameIsWrittenInTheFilesCodePage) {
    TempTree tree;
    appendResultsLine(tree.file, [] {
        ResultsLineValues line = workedExampleAt(at(14, 7, 9));
        line.exerciseName = "Débutants Ритм — à l'œil";
        return exerciseLine(line, FrenchLocaleFormat());
    });
    // Windows-1252 holds "é", "—", "à" and "œ", not the Cyrillic letters.
    EXPECT_EQ(readBytes(tree.file),
              header_bytes + "05/03/2024 14:07:09" + title +
                  "(D\xE9" "butants ???? \x97 \xE0 l'\x9Cil) , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                  "Rapidit\xE9: 7,90 sec., Note: 12,85\r\n");
}

// A locale whose texts hold characters Windows-1252 cannot hold.
class FarEasternLocale final : public LocaleFormat {
public:
    std::string decimalSeparator() const override { return ","; }
    std::string shortDate(const LocalDateTime&) const override {
        return "2024\u5E743\u67085\u65E5";
    }
    std::string longTime(const LocalDateTime&) const override { return "14:07:09 \u00B5"; }
};

TEST(ResultsFileEncoding, LocaleCharactersWindows1252LacksAreWrittenAsQuestionMarks) {
    TempTree tree;
    appendResultsLine(tree.file, [] {
        return exerciseLine(workedExampleAt(at(14, 7, 9)), FarEasternLocale());
    });
    EXPECT_EQ(readBytes(tree.file),
              header_bytes + "2024?3?5? 14:07:09 \xB5" + title +
                  ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                  "Rapidit\xE9: 7,90 sec., Note: 12,85\r\n");
}

TEST(ResultsFilePlace, DefaultFileIsInTheHomeFolderWithAUtf8Name) {
    const char* old_home = std::getenv("HOME");
    const std::optional<std::string> saved =
        old_home ? std::optional<std::string>(old_home) : std::nullopt;
    ::setenv("HOME", "/home/eleve", 1);
    const std::string place = defaultResultsFile().string();
    if (saved)
        ::setenv("HOME", saved->c_str(), 1);
    else
        ::unsetenv("HOME");
    EXPECT_EQ(place, "/home/eleve/Solfanterra/R\xC3\xA9sultats.txt");
}

// ---------------------------------------------------------------------------------------------
// A save over each kind of file the computer may hold, checked byte for byte.

struct FileCase {
    const char* name;
    bool folder_exists;
    std::optional<std::string> old_content;  // nullopt: no file
    std::string expected_before_new_line;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class ResultsFileSaveTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ResultsFileSaveTest, KeepsEveryEarlierLineAndAddsTheNewOne) {
    const FileCase& c = GetParam();
    TempTree tree;
    if (c.folder_exists) fs::create_directory(tree.folder);
    if (c.old_content) writeBytes(tree.file, *c.old_content);

    appendResultsLine(tree.file, workedExampleLine);

    EXPECT_EQ(readBytes(tree.file), c.expected_before_new_line + worked_example_bytes);
    const std::set<fs::path> entries(fs::directory_iterator(tree.folder), fs::directory_iterator{});
    EXPECT_EQ(entries, (std::set<fs::path>{tree.file, lockFileFor(tree.file)}))
        << "a temporary file was left";
}

std::string everyHighByteAndNul() {
    std::string bytes("a\0b", 3);
    for (int byte = 0x80; byte <= 0xFF; ++byte) bytes += static_cast<char>(byte);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsFileSaveTest,
    ::testing::Values(
        FileCase{"NoFolder", false, std::nullopt, header_bytes},
        FileCase{"FolderWithoutFile", true, std::nullopt, header_bytes},
        FileCase{"EmptyFileGetsNoHeader", true, "", ""},
        FileCase{"LastLineWithoutBreak", true, header_bytes + "old line",
                 header_bytes + "old line\r\n"},
        FileCase{"LoneLineFeeds", true, "one\ntwo\n", "one\r\ntwo\r\n"},
        FileCase{"LoneCarriageReturns", true, "one\rtwo\r", "one\r\ntwo\r\n"},
        FileCase{"MixedBreaks", true, "one\r\ntwo\nthree\rfour", "one\r\ntwo\r\nthree\r\nfour\r\n"},
        FileCase{"EmptyLinesOfEachBreak", true, "\n\r\n\r", "\r\n\r\n\r\n"},
        FileCase{"CarriageReturnBeforeCrLf", true, "one\r\r\ntwo", "one\r\n\r\ntwo\r\n"},
        FileCase{"LoneCarriageReturnAmongCrLfLines", true, "one\rtwo\r\nthree\r\n",
                 "one\r\ntwo\r\nthree\r\n"},
        FileCase{"LoneLineFeedAmongCrLfLines", true, "one\r\n\ntwo\r\n", "one\r\n\r\ntwo\r\n"},
        FileCase{"BytesThatAreNotTextComeBackAsTheyWere", true,
                 header_bytes + everyHighByteAndNul() + "\r\n",
                 header_bytes + everyHighByteAndNul() + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultsFileRewrite, ReplacedFileKeepsItsPermissions) {
    TempTree tree;
    folderWithOldLines(tree);
    fs::permissions(tree.file, fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::group_write |
                                   fs::perms::others_read);
    appendResultsLine(tree.file, workedExampleLine);
    EXPECT_EQ(fs::status(tree.file).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::group_write | fs::perms::others_read);
}

TEST(ResultsFileRewrite, LinkedFileIsWrittenThroughTheLink) {
    TempTree tree;
    fs::create_directory(tree.folder);
    const fs::path elsewhere = tree.root / "kept elsewhere.txt";
    writeBytes(elsewhere, old_lines);
    fs::create_symlink(elsewhere, tree.file);

    appendResultsLine(tree.file, workedExampleLine);

    EXPECT_TRUE(fs::is_symlink(tree.file));
    EXPECT_EQ(readBytes(elsewhere), old_lines + worked_example_bytes);
}

}  // namespace
}  // namespace battues

// The results file: the exercise line's text, the bytes on disk after a save, and failed saves
// that lose nothing and can be tried again.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include "results/results_file.h"
#include "results/windows1252.h"

namespace battues {
namespace {

namespace fs = std::filesystem;

// The file's own bytes (Windows-1252, CR LF).
const std::string header_bytes = "R\xE9sultat des tests\r\n";
const std::string worked_example_bytes =
    "05/03/2024 14:07:09 Reconnaissance auditive de battues , Questions: 11, Justes: 9, "
    "Fausses: 3, Abandons: 2, Rapidit\xE9: 7,90 sec., Note: 12,85\r\n";

ExerciseTotals scoreOf(int questions, int right, int wrong, int given_up, double answer_time,
                    double grade) {
    ExerciseTotals record;
    record.nbquestions = questions;
    record.nbjustes = right;
    record.nbfausses = wrong;
    record.nbabandons = given_up;
    record.reflexion = answer_time;
    record.moyenne = grade;
    return record;
}

LocalDateTime at(int hour, int minute, int second, int millisecond = 0) {
    return LocalDateTime{2024, 3, 5, hour, minute, second, millisecond};
}

const ExerciseTotals worked_example_record = scoreOf(11, 9, 3, 2, 87.0, 180.0 / 14.0);

std::string workedExampleLine() {
    return exerciseLine(worked_example_record, at(14, 7, 9), FrenchLocaleFormat());
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string pathText(const fs::path& file) {
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

// A fresh directory holding the results folder and file, removed afterwards.
struct TempTree {
    TempTree() {
        std::string pattern = (fs::temp_directory_path() / "results_file_test.XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        folder = root / fs::path(u8"Solfanterra");
        file = folder / fs::path(u8"Résultats.txt");
    }
    ~TempTree() {
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Every entry below the root with its mode and, for files, its bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> tree;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            struct stat info {};
            ::lstat(entry.path().c_str(), &info);
            std::string description = "mode " + std::to_string(info.st_mode);
            if (S_ISREG(info.st_mode)) description += ": " + readBytes(entry.path());
            tree[entry.path().lexically_relative(root).string()] = description;
        }
        return tree;
    }

    fs::path root;
    fs::path folder;
    fs::path file;
};

// ---------------------------------------------------------------------------------------------
// The exercise line.

struct LineCase {
    const char* name;
    ExerciseTotals record;
    LocalDateTime when;
    const char* separator;
    std::string expected;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

class ExerciseLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ExerciseLineTest, WritesTheExerciseAsThePupilSawIt) {
    const LineCase& c = GetParam();
    EXPECT_EQ(exerciseLine(c.record, c.when, FrenchLocaleFormat(c.separator)), c.expected);
}

const std::string title = " Reconnaissance auditive de battues ";

INSTANTIATE_TEST_SUITE_P(
    Cases, ExerciseLineTest,
    ::testing::Values(
        LineCase{"WorkedExample", worked_example_record, at(14, 7, 9), ",",
                 "05/03/2024 14:07:09" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"},
        LineCase{"WorkedExampleWithPointSeparator", worked_example_record, at(14, 7, 9), ".",
                 "05/03/2024 14:07:09" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7.90 sec., Note: 12.85"},
        LineCase{"OneQuestionStillOpen", scoreOf(1, 0, 0, 0, 0.0, no_grade_yet), at(9, 30, 0),
                 ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 1, Justes: 0, Fausses: 0, Abandons: 0, "
                     "Rapidité: 0 sec., Note: 21"},
        LineCase{"AverageIsCutNotRounded", scoreOf(3, 3, 0, 0, 2.0, 20.0), at(9, 30, 0), ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 3, Justes: 3, Fausses: 0, Abandons: 0, "
                     "Rapidité: 0,66 sec., Note: 20"},
        LineCase{"AverageCutAfterItsSeparator", scoreOf(1, 1, 0, 0, 123.456, 20.0), at(9, 30, 0),
                 ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 1, Justes: 1, Fausses: 0, Abandons: 0, "
                     "Rapidité: 123, sec., Note: 20"},
        LineCase{"GradeOfSevenRightInTwentyFiveIsExact", scoreOf(25, 7, 18, 0, 50.0, 20.0 * 7 / 25),
                 at(9, 30, 0), ",",
                 "05/03/2024 09:30:00" + title +
                     ", Questions: 25, Justes: 7, Fausses: 18, Abandons: 0, "
                     "Rapidité: 2 sec., Note: 5,6"},
        LineCase{"AtMidnightTheDateStandsAlone", worked_example_record, at(0, 0, 0), ",",
                 "05/03/2024" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"},
        LineCase{"OneSecondAfterMidnightKeepsTheTime", worked_example_record, at(0, 0, 1), ",",
                 "05/03/2024 00:00:01" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"},
        LineCase{"MidnightAndAFewMillisecondsKeepsTheTime", worked_example_record,
                 at(0, 0, 0, 250), ",",
                 "05/03/2024 00:00:00" + title +
                     ", Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, "
                     "Rapidité: 7,90 sec., Note: 12,85"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Conversion of the new line to the file's code page.

struct ConversionCase {
    const char* name;
    std::string utf8;
    std::string expected;
};

void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.name; }

class Windows1252Test : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(Windows1252Test, ConvertsOrMarksEachCharacter) {
    EXPECT_EQ(utf8ToWindows1252(GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252Test,
    ::testing::Values(
        ConversionCase{"AccentedLetterIsOneByte", "Rapidité", "Rapidit\xE9"},
        ConversionCase{"EuroSignAndEnDash", "\u20AC \u2013", std::string("\x80 \x96")},
        ConversionCase{"LettersWindows1252LacksAreMarked", "\u0142\u65E5x", "??x"},
        ConversionCase{"MalformedByteIsMarkedAndTheRestKept", "a\xFF" "b\xC3(c", "a?b?(c"},
        ConversionCase{"SequenceCutShortAtTheEnd", "ab\xE2\x82", "ab??"},
        ConversionCase{"EmptyText", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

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
        return exerciseLine(worked_example_record, at(14, 7, 9), FarEasternLocale());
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
    std::vector<fs::path> entries(fs::directory_iterator(tree.folder), fs::directory_iterator{});
    EXPECT_EQ(entries, std::vector<fs::path>{tree.file}) << "a temporary file was left";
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

// ---------------------------------------------------------------------------------------------
// Saves that fail: the message, nothing changed on disk, and a next attempt that succeeds once
// the obstacle is gone.

const std::string old_lines = header_bytes + "05/03/2024 10:00:00 earlier exercise\r\n";

// The text of the error a save raised, or "saved".
std::string outcomeOf(const std::function<void()>& save) {
    try {
        save();
    } catch (const ResultsFileError& error) {
        return error.what();
    }
    return "saved";
}

std::string saveNormally(const TempTree& tree) {
    return outcomeOf([&] { appendResultsLine(tree.file, workedExampleLine); });
}

std::string saveWithFailingWriter(const TempTree& tree) {
    const ContentWriter failing = [](const fs::path&, const std::string&) {
        throw ResultsFileError("Erreur d'écriture dans le flux.");
    };
    return outcomeOf([&] { appendResultsLine(tree.file, workedExampleLine, failing); });
}

// Saves in a child process whose files may not grow past the old file's size, with SIGXFSZ
// ignored so the write fails with EFBIG instead of ending the process.
std::string saveUnderFileSizeLimit(const TempTree& tree) {
    const auto limit = static_cast<rlim_t>(fs::file_size(tree.file));
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit size_limit{};
        ::getrlimit(RLIMIT_FSIZE, &size_limit);
        size_limit.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &size_limit);
        const std::string outcome = saveNormally(tree);
        [[maybe_unused]] const ssize_t sent = ::write(channel[1], outcome.data(), outcome.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[256];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        outcome.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return outcome;
}

struct FailureCase {
    const char* name;
    std::function<void(const TempTree&)> prepare;
    std::function<std::string(const TempTree&)> attempt;
    std::function<std::string(const TempTree&)> expected_message;
    std::function<void(const TempTree&)> remove_obstacle;
    std::string expected_after_retry;
};

std::string cannotOpen(const TempTree& tree) {
    return "Ne peut ouvrir le fichier " + pathText(tree.file) + ".";
}
std::string cannotCreate(const TempTree& tree) {
    return "Ne peut créer le fichier " + pathText(tree.file) + ".";
}
std::string stoppedShort(const TempTree&) { return "Erreur d'écriture dans le flux."; }

void folderWithOldLines(const TempTree& tree) {
    fs::create_directory(tree.folder);
    writeBytes(tree.file, old_lines);
}
void nothingToRemove(const TempTree&) {}

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ResultsFileFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ResultsFileFailureTest, ReportsLosesNothingAndTriesAgain) {
    const FailureCase& c = GetParam();
    TempTree tree;
    c.prepare(tree);
    const auto before = tree.snapshot();

    EXPECT_EQ(c.attempt(tree), c.expected_message(tree));
    EXPECT_EQ(tree.snapshot(), before) << "the failed save changed the disk";
    EXPECT_EQ(c.attempt(tree), c.expected_message(tree)) << "a second attempt tries again";

    c.remove_obstacle(tree);
    EXPECT_EQ(saveNormally(tree), "saved");
    EXPECT_EQ(readBytes(tree.file), c.expected_after_retry);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsFileFailureTest,
    ::testing::Values(
        FailureCase{"FolderWhereTheFileShouldBe",
                    [](const TempTree& t) {
                        fs::create_directories(t.file);
                        writeBytes(t.file / "inside", "kept");
                    },
                    saveNormally, cannotOpen, [](const TempTree& t) { fs::remove_all(t.file); },
                    header_bytes + worked_example_bytes},
        FailureCase{"FileWhereTheFolderShouldBe",
                    [](const TempTree& t) { writeBytes(t.folder, "not a folder"); },
                    saveNormally, cannotCreate, [](const TempTree& t) { fs::remove(t.folder); },
                    header_bytes + worked_example_bytes},
        FailureCase{"ReadOnlyFile",
                    [](const TempTree& t) {
                        folderWithOldLines(t);
                        fs::permissions(t.file, fs::perms::owner_read | fs::perms::group_read |
                                                    fs::perms::others_read);
                    },
                    saveNormally, cannotCreate,
                    [](const TempTree& t) {
                        fs::permissions(t.file, fs::perms::owner_write, fs::perm_options::add);
                    },
                    old_lines + worked_example_bytes},
        FailureCase{"WriterFailsMidway", folderWithOldLines, saveWithFailingWriter, stoppedShort,
                    nothingToRemove, old_lines + worked_example_bytes},
        FailureCase{"FileSizeLimitReached",
                    [](const TempTree& t) {
                        fs::create_directory(t.folder);
                        std::string many_lines = header_bytes;
                        for (int i = 0; i < 100; ++i) many_lines += worked_example_bytes;
                        writeBytes(t.file, many_lines);
                    },
                    saveUnderFileSizeLimit, stoppedShort, nothingToRemove,
                    [] {
                        std::string many_lines = header_bytes;
                        for (int i = 0; i < 101; ++i) many_lines += worked_example_bytes;
                        return many_lines;
                    }()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultsFileFailure, HeaderWrittenAtCreationStaysWhenTheLaterWriteFails) {
    TempTree tree;
    int writes = 0;
    const ContentWriter fails_second_write = [&](const fs::path& file, const std::string& bytes) {
        if (++writes == 2) throw ResultsFileError("Erreur d'écriture dans le flux.");
        writeFileAtomically(file, bytes);
    };
    const auto save = [&] { appendResultsLine(tree.file, workedExampleLine, fails_second_write); };
    EXPECT_EQ(outcomeOf(save), "Erreur d'écriture dans le flux.");
    EXPECT_EQ(readBytes(tree.file), header_bytes);

    EXPECT_EQ(saveNormally(tree), "saved");
    EXPECT_EQ(readBytes(tree.file), header_bytes + worked_example_bytes);
}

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

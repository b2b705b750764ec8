// The results layer's file system and text helpers: the whole-file write against whatever stands
// at the name, the line splitter, path texts, and the Windows-1252 encoder against the C library's.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "results/file_system.h"
#include "results/line_splitter.h"
#include "results/path_text.h"
#include "results/utf8_text.h"
#include "results/windows1252.h"
#include "tests/support/results_tree.h"

namespace battues {
namespace {

namespace fs = std::filesystem;
using namespace battues::testing;

const std::string new_content = "the new content\r\n";

// What stands in a folder: each name with its kind and, for a regular file, its bytes and mode.
std::map<std::string, std::string> entriesOf(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string description;
        if (S_ISLNK(info.st_mode))
            description = "link to " + fs::read_symlink(entry.path()).string();
        else if (S_ISFIFO(info.st_mode))
            description = "fifo";
        else if (S_ISDIR(info.st_mode))
            description = "folder";
        else
            description = "file " + std::to_string(info.st_mode & 07777) + ": " +
                          readBytes(entry.path());
        entries[entry.path().filename().string()] = description;
    }
    return entries;
}

struct WriteCase {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;  // what stands there before
    std::string written_name;
    StreamTarget streams;
    WriteError error;
    int system_error;  // checked when not 0
    std::map<std::string, std::string> after;  // empty: as before
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class WholeFileWriteTest : public ::testing::TestWithParam<WriteCase> {};

// The outcome, and what stands in the folder afterwards: never a temporary file, never a link or
// a FIFO replaced, a failed write leaving everything as it was.
TEST_P(WholeFileWriteTest, WritesOnlyWhereItMayAndLeavesNothingElse) {
    const WriteCase& c = GetParam();
    TempTree tree;
    fs::create_directory(tree.folder);
    c.prepare(tree.folder);
    const auto before = entriesOf(tree.folder);

    const WriteOutcome outcome = writeWholeFile(tree.folder / c.written_name, {new_content}, c.streams);
    EXPECT_EQ(outcome.error, c.error);
    if (c.system_error != 0) {
        EXPECT_EQ(outcome.systemError, c.system_error);
    }
    EXPECT_EQ(entriesOf(tree.folder), c.after.empty() ? before : c.after);
}

void nothing(const fs::path&) {}
void oldFile(const fs::path& folder) {
    writeBytes(folder / "out.csv", "old");
    ::chmod((folder / "out.csv").c_str(), 0640);
}
void linkToOldFile(const fs::path& folder) {
    oldFile(folder);
    fs::create_symlink("out.csv", folder / "link.csv");
}
void fifo(const fs::path& folder) { ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0); }

const std::string umask_mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return std::to_string(0666 & ~mask);
}();
const std::string longest_name(255, 'n');
const std::string almost_longest_name = std::string(249, 'n');

INSTANTIATE_TEST_SUITE_P(
    Names, WholeFileWriteTest,
    ::testing::Values(
        WriteCase{"NothingThereIsCreated", nothing, "out.csv", StreamTarget::refuse,
                  WriteError::none, 0, {{"out.csv", "file " + umask_mode + ": " + new_content}}},
        WriteCase{"RegularFileIsReplacedWithItsRights", oldFile, "out.csv", StreamTarget::refuse,
                  WriteError::none, 0, {{"out.csv", "file 416: " + new_content}}},
        WriteCase{"LinkIsWrittenThroughAndStaysALink", linkToOldFile, "link.csv",
                  StreamTarget::write_into, WriteError::none, 0,
                  {{"link.csv", "link to out.csv"}, {"out.csv", "file 416: " + new_content}}},
        WriteCase{"DanglingLinkCreatesItsTarget",
                  [](const fs::path& folder) {
                      fs::create_symlink("second", folder / "first");
                      fs::create_symlink("target.csv", folder / "second");
                  },
                  "first", StreamTarget::refuse, WriteError::none, 0,
                  {{"first", "link to second"},
                   {"second", "link to target.csv"},
                   {"target.csv", "file " + umask_mode + ": " + new_content}}},
        WriteCase{"LinkLoopIsRefused",
                  [](const fs::path& folder) {
                      fs::create_symlink("b", folder / "a");
                      fs::create_symlink("a", folder / "b");
                  },
                  "a", StreamTarget::write_into, WriteError::cannot_create, ELOOP, {}},
        WriteCase{"FolderIsRefused",
                  [](const fs::path& folder) { fs::create_directory(folder / "out.csv"); },
                  "out.csv", StreamTarget::write_into, WriteError::not_a_regular_file, EISDIR, {}},
        WriteCase{"FifoIsRefusedForAResultsFile", fifo, "pipe", StreamTarget::refuse,
                  WriteError::not_a_regular_file, 0, {}},
        // Refused at once rather than waiting for a reader that may never come.
        WriteCase{"FifoWithoutAReaderIsRefusedWithoutWaiting", fifo, "pipe",
                  StreamTarget::write_into, WriteError::cannot_create, ENXIO, {}},
        WriteCase{"ReadOnlyFileIsRefusedEvenToRoot",
                  [](const fs::path& folder) {
                      writeBytes(folder / "out.csv", "old");
                      ::chmod((folder / "out.csv").c_str(), 0444);
                  },
                  "out.csv", StreamTarget::refuse, WriteError::read_only, 0, {}},
        WriteCase{"NameOfTheLongestLengthTheFileSystemTakes", nothing, longest_name,
                  StreamTarget::refuse, WriteError::none, 0,
                  {{longest_name, "file " + umask_mode + ": " + new_content}}},
        WriteCase{"LongNameReplacedWithATemporaryNameThatFits",
                  [](const fs::path& folder) { writeBytes(folder / almost_longest_name, "old"); },
                  almost_longest_name, StreamTarget::refuse, WriteError::none, 0,
                  {{almost_longest_name, "file " + umask_mode + ": " + new_content}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WholeFileWrite, FifoWithAReaderGetsTheContentAndStaysAFifo) {
    TempTree tree;
    fs::create_directory(tree.folder);
    const fs::path pipe = tree.folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        const int fd = ::open(pipe.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[256];
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
    });
    // The reader may not have opened its end yet: the write is refused until it has.
    WriteOutcome outcome;
    do {
        outcome = writeWholeFile(pipe, {"first piece, ", new_content}, StreamTarget::write_into);
    } while (outcome.error == WriteError::cannot_create && outcome.systemError == ENXIO);
    reader.join();
    EXPECT_TRUE(outcome.ok()) << static_cast<int>(outcome.error);
    EXPECT_EQ(received, "first piece, " + new_content);
    EXPECT_EQ(entriesOf(tree.folder), (std::map<std::string, std::string>{{"pipe", "fifo"}}));
}

// ---------------------------------------------------------------------------------------------

struct SplitCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<std::string, std::string>> lines;  // text and break
};

void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class LineSplitterTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitterTest, GivesEachLineWithItsBreak) {
    LineSplitter splitter(GetParam().bytes);
    std::vector<std::pair<std::string, std::string>> lines;
    for (SplitLine line; splitter.next(line);)
        lines.emplace_back(std::string(line.text), std::string(line.lineBreak));
    EXPECT_EQ(lines, GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, LineSplitterTest,
    ::testing::Values(
        SplitCase{"EmptyTextHasNoLine", "", {}},
        SplitCase{"CrLfLoneCrAndLoneLf", "a\r\nb\rc\nd", {{"a", "\r\n"}, {"b", "\r"}, {"c", "\n"}, {"d", ""}}},
        SplitCase{"LfCrIsTwoBreaks", "a\n\rb", {{"a", "\n"}, {"", "\r"}, {"b", ""}}},
        SplitCase{"EmptyLinesCount", "\r\n\r\n", {{"", "\r\n"}, {"", "\r\n"}}},
        SplitCase{"CrAtTheVeryEnd", "a\r", {{"a", "\r"}}},
        SplitCase{"LoneCrsBeforeAFarLf", "a\rb\rc\r\nd\n", {{"a", "\r"}, {"b", "\r"}, {"c", "\r\n"}, {"d", "\n"}}},
        SplitCase{"NulBytesAreText", std::string("a\0b\n", 4), {{std::string("a\0b", 3), "\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

TEST(PathText, UnlessTheNameIsUtf8ItsBadBytesAreShownAsReplacementCharacters) {
    const PathText utf8 = pathText(fs::path("/home/jérôme/Résultats.txt"));
    EXPECT_EQ(utf8.utf8, "/home/jérôme/Résultats.txt");
    EXPECT_TRUE(utf8.wasUtf8);
    const PathText latin1 = pathText(fs::path("/home/j\xE9r\xF4me"));
    EXPECT_EQ(latin1.utf8, "/home/j\uFFFDr\uFFFDme");
    EXPECT_FALSE(latin1.wasUtf8);
    // An overlong slash and a lone continuation byte are not UTF-8 either.
    EXPECT_EQ(pathText(fs::path("a\xC0\xAF" "b\x80")).utf8, "a\uFFFD\uFFFDb\uFFFD");
}

// ---------------------------------------------------------------------------------------------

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
        ConversionCase{"TagCharactersAreMarkedNotDropped", "a\U000E0041\U000E007Fb", "a??b"},
        ConversionCase{"C1ControlsAreMarked", "a\u0081\u009Bb", "a??b"},
        ConversionCase{"MalformedByteIsMarkedAndTheRestKept", "a\xFF" "b\xC3(c", "a?b?(c"},
        ConversionCase{"SequenceCutShortAtTheEnd", "ab\xE2\x82", "ab??"},
        ConversionCase{"EmptyText", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every code point against the C library's converter, which knows the code page's table; the
// only difference allowed is the tag characters, which it drops without a trace.
TEST(Windows1252, EveryCodePointAsTheCLibraryConvertsIt) {
    const iconv_t converter = ::iconv_open("WINDOWS-1252", "UTF-32LE");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    int differences = 0;
    for (char32_t code = 1; code <= 0x10FFFF; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) continue;
        std::string utf8;
        appendUtf8(utf8, code);
        char32_t in = code;
        char out[8];
        char* in_at = reinterpret_cast<char*>(&in);
        char* out_at = out;
        std::size_t in_left = sizeof in;
        std::size_t out_left = sizeof out;
        ::iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const bool converted =
            ::iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
        const std::string expected =
            converted && out_at != out ? std::string(out, out_at) : std::string("?");
        if (utf8ToWindows1252(utf8) != expected && ++differences < 10)
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(code) << " gives "
                          << utf8ToWindows1252(utf8) << ", the C library " << expected;
    }
    ::iconv_close(converter);
    EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace battues

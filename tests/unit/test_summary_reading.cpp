// The summary's reading of one results file: line breaks and encodings of every origin, a round
// trip through the exercise's own save, and hostile files that must give a message at once.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "results/results_file.h"
#include "summary/results_reader.h"
#include "summary_fixture.h"

namespace battues::summary {
namespace {

namespace fs = std::filesystem;

const std::string line_one = exerciseBytes("05/03/2024 14:07:09", 11, 9, "7,90", "12,85");
const std::string line_two = exerciseBytes("13/03/2024 09:00:00", 4, 4, "3,5", "20");

struct BreakCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const BreakCase& c, std::ostream* out) { *out << c.name; }

class ResultsReaderBreakTest : public ::testing::TestWithParam<BreakCase> {};

TEST_P(ResultsReaderBreakTest, ReadsBothExercisesWithTheirLineNumbers) {
    const FileReading reading = readResultsBytes(GetParam().bytes, DateOrder::day_first);
    EXPECT_EQ(reading.damagedCount, 0);
    ASSERT_EQ(reading.lines.size(), 2u);
    EXPECT_EQ(reading.lines[0].values.totals.nbquestions, 11);
    EXPECT_EQ(reading.lines[1].values.when.day, 13);
    EXPECT_EQ(reading.lines[1].values.totals.grade(), 20.0);
    EXPECT_EQ(reading.lines[0].number, 2);
    EXPECT_EQ(reading.lines[1].number, 3);
}

INSTANTIATE_TEST_SUITE_P(
    Breaks, ResultsReaderBreakTest,
    ::testing::Values(
        BreakCase{"CrLfAsTheExerciseWrites", header_bytes + "\r\n" + line_one + "\r\n" + line_two + "\r\n"},
        BreakCase{"LoneLfOfOldFiles", header_bytes + "\n" + line_one + "\n" + line_two + "\n"},
        BreakCase{"LoneCr", header_bytes + "\r" + line_one + "\r" + line_two},
        BreakCase{"LastLineWithoutBreak", header_bytes + "\r\n" + line_one + "\n" + line_two},
        BreakCase{"SavedAgainAsUtf8WithAByteOrderMark",
                  "\xEF\xBB\xBFR\xC3\xA9sultat des tests\r\n" +
                      exerciseBytes("05/03/2024 14:07:09", 11, 9, "7,90", "12,85")
                          .replace(line_one.find('\xE9'), 1, "\xC3\xA9") +
                      "\r\n" +
                      exerciseBytes("13/03/2024 09:00:00", 4, 4, "3,5", "20")
                          .replace(line_two.find('\xE9'), 1, "\xC3\xA9") +
                      "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultsReader, DamagedLinesAreCountedAndKeptWithTheirNumbers) {
    std::string bytes = header_bytes + "\r\n" + line_one + "\r\nnot a result\r\n\r\n" +
                        std::string("\x00\x01\x02\xFF", 4) + "\r\n" + line_two + "\r\n";
    const FileReading reading = readResultsBytes(bytes, DateOrder::day_first);
    EXPECT_TRUE(reading.hasHeader);
    EXPECT_EQ(reading.lines.size(), 2u);
    ASSERT_EQ(reading.damagedCount, 2);
    EXPECT_EQ(reading.damaged[0].number, 3);
    EXPECT_EQ(reading.damaged[0].excerpt, "not a result");
    EXPECT_EQ(reading.damaged[1].number, 5);
    EXPECT_EQ(reading.damaged[1].excerpt, "???ÿ");  // control bytes never reach the screen
}

TEST(ResultsReader, BeyondTheListedDamagedLinesTheRestAreStillCounted) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i) bytes += "junk\n";
    const FileReading reading = readResultsBytes(bytes, DateOrder::day_first);
    EXPECT_EQ(reading.damagedCount, 1000);
    EXPECT_EQ(reading.damaged.size(), damaged_lines_listed);
}

TEST(ResultsReader, MonthFirstFileIsReadMonthFirstOnceADayProvesIt) {
    // A US English computer: 03/05 is the 5th of March because a later line says 03/25.
    const std::string bytes =
        exerciseBytes("03/05/2024 02:07:09 PM", 1, 1, "7,90", "20") + "\r\n" +
        exerciseBytes("03/25/2024 09:00:00 AM", 1, 1, "3,5", "20") + "\r\n";
    const FileReading reading = readResultsBytes(bytes, DateOrder::day_first);
    ASSERT_EQ(reading.lines.size(), 2u);
    EXPECT_EQ(reading.lines[0].values.when.month, 3);
    EXPECT_EQ(reading.lines[0].values.when.day, 5);
    EXPECT_EQ(reading.lines[0].values.when.hour, 14);
}

// A locale of the C library's default: month first, two-digit year, decimal point.
class CLocale final : public LocaleFormat {
public:
    std::string decimalSeparator() const override { return "."; }
    std::string shortDate(const LocalDateTime& when) const override {
        char text[16];
        std::snprintf(text, sizeof text, "%02d/%02d/%02d", when.month, when.day, when.year % 100);
        return text;
    }
    std::string longTime(const LocalDateTime& when) const override {
        return FrenchLocaleFormat().longTime(when);
    }
};

struct RoundTripCase {
    ResultsLineValues saved;
    double average;               // as the line writes it
    std::optional<double> grade;  // as the line writes it
    std::string exerciseName;     // as the line writes it, read back from Windows-1252
};

TEST(ResultsRoundTrip, TheSummaryReadsBackWhatTheExerciseSaved) {
    // The 13th and later days prove the order of each file's lines.
    const std::vector<RoundTripCase> cases = {
        {{{2024, 3, 5, 14, 7, 9, 0}, {11, 9, 3, 2, 180.0 / 14.0}, 87.0 / 11, ""}, 7.9, 12.85, ""},
        {{{2024, 3, 16, 9, 30, 0, 0}, {1, 0, 0, 0, no_grade_yet}, 0.0, ""}, 0.0, std::nullopt, ""},
        {{{2024, 12, 31, 23, 59, 59, 0}, {3, 1, 2, 0, 20.0 / 3.0}, 2.0 / 3, "Débutants"},
         0.66, 6.666, "Débutants"},
        {{{2025, 1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 20.0}, 123.456, "Niveau 2 : mesures (3, 4)"},
         123.0, 20.0, "Niveau 2 mesures 3 4"},
        {{{2025, 1, 2, 8, 0, 0, 0}, {25, 7, 18, 0, 20.0 * 7 / 25}, 2.0, "Ритм œ"},
         2.0, 5.6, "???? œ"},
    };
    const FrenchLocaleFormat french;
    const FrenchLocaleFormat french_with_point(".");
    const CLocale c_locale;
    for (const LocaleFormat* locale :
         std::vector<const LocaleFormat*>{&french, &french_with_point, &c_locale}) {
        TemporaryFolder folder;
        const fs::path file = folder.root() / "Solfanterra" / "Résultats.txt";
        for (const RoundTripCase& c : cases)
            appendResultsLine(file, [&] { return exerciseLine(c.saved, *locale); });
        const FileReading reading = readResultsFile(file, DateOrder::day_first);
        ASSERT_TRUE(reading.failure.empty()) << reading.failure;
        EXPECT_TRUE(reading.hasHeader);
        EXPECT_EQ(reading.damagedCount, 0);
        EXPECT_EQ(reading.guessedCount(), 0);
        ASSERT_EQ(reading.lines.size(), cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE("line " + std::to_string(i) + ", separator " + locale->decimalSeparator());
            const ResultsLineValues& v = reading.lines[i].values;
            const RoundTripCase& c = cases[i];
            EXPECT_EQ(v.totals.nbquestions, c.saved.totals.nbquestions);
            EXPECT_EQ(v.totals.nbjustes, c.saved.totals.nbjustes);
            EXPECT_EQ(v.totals.nbfausses, c.saved.totals.nbfausses);
            EXPECT_EQ(v.totals.nbabandons, c.saved.totals.nbabandons);
            EXPECT_EQ(v.averageSeconds, c.average);
            EXPECT_EQ(v.totals.grade(), c.grade);
            expectSameSecond(v.when, c.saved.when);
            EXPECT_EQ(v.exerciseName, c.exerciseName);
        }
    }
}

// Hostile files: each gives its message at once and nothing is read from it.
TEST(ResultsReaderHostile, FifoIsRefusedWithoutWaitingForAWriter) {
    TemporaryFolder folder;
    const fs::path fifo = folder.root() / "Résultats.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const FileReading reading = readResultsFile(fifo, DateOrder::day_first);
    EXPECT_NE(reading.failure.find("pas un fichier ordinaire"), std::string::npos) << reading.failure;
}

TEST(ResultsReaderHostile, GigabyteFileIsRefusedBeforeReading) {
    TemporaryFolder folder;
    const fs::path file = folder.write("huge.txt", "");
    ASSERT_EQ(::truncate(file.c_str(), 1024ll * 1024 * 1024), 0);  // sparse: no disk used
    const FileReading reading = readResultsFile(file, DateOrder::day_first);
    EXPECT_NE(reading.failure.find("trop grand"), std::string::npos) << reading.failure;
    EXPECT_TRUE(reading.lines.empty());
}

TEST(ResultsReaderHostile, HugeSingleLineIsOneDamagedLine) {
    TemporaryFolder folder;
    const fs::path file = folder.write("one_line.txt", std::string(20 * 1024 * 1024, 'x'));
    const FileReading reading = readResultsFile(file, DateOrder::day_first);
    EXPECT_TRUE(reading.failure.empty());
    ASSERT_EQ(reading.damagedCount, 1);
    EXPECT_TRUE(reading.damaged[0].tooLong);
    EXPECT_LT(reading.damaged[0].excerpt.size(), 400u);
}

TEST(ResultsReaderHostile, FolderAndDeviceAreRefused) {
    TemporaryFolder folder;
    EXPECT_FALSE(readResultsFile(folder.root(), DateOrder::day_first).failure.empty());
    EXPECT_FALSE(readResultsFile("/dev/zero", DateOrder::day_first).failure.empty());
    EXPECT_FALSE(readResultsFile(folder.root() / "missing.txt", DateOrder::day_first).failure.empty());
}

}  // namespace
}  // namespace battues::summary

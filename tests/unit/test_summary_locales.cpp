// Lines the exercise's own writer makes under the locales of the computers a school meets, alone
// and two by two in one file, read back by the summary with exactly their dates and numbers. The
// locales are compiled from Debian's sources into the build tree (LOCPATH). Then the formats of
// Windows' Region settings, written here as Windows writes their pictures (the Windows tests
// check that writer against Windows' own calls and run the same round trip with them).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <tuple>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "results/file_system.h"
#include "results/results_line.h"
#include "results/windows1252.h"
#include "summary/results_reader.h"
#include "summary_fixture.h"
#include "tests/support/region_round_trip.h"
#include "tests/support/windows_picture.h"
#include "tests/support/windows_region_formats.h"

namespace battues::summary {
namespace {

struct TestLocale {
    const char* name;
    const char* probe_date;  // 5 March 2024, as the locale writes it
    const char* separator;
    DateOrder order;
};

const std::vector<TestLocale> locales = {
    {"fr_FR.UTF-8", "05/03/2024", ",", DateOrder::day_first},
    {"fr_BE.UTF-8", "05/03/24", ",", DateOrder::day_first},
    {"fr_CA.UTF-8", "2024-03-05", ",", DateOrder::year_first},
    {"fr_CH.UTF-8", "05. 03. 24", ".", DateOrder::day_first},
    {"en_US.UTF-8", "03/05/2024", ".", DateOrder::month_first},
    {"en_GB.UTF-8", "05/03/24", ".", DateOrder::day_first},
    {"de_DE.UTF-8", "05.03.2024", ",", DateOrder::day_first},
    {"C", "03/05/24", ".", DateOrder::month_first},
};

// C and British English write the same form with the same separator, and Belgian French the
// same form with a comma: in a file holding C or British English lines, one of these may be a
// line nothing tells apart.
bool writesTheFormOfC(const std::string& name) {
    return name == "C" || name == "en_GB.UTF-8" || name == "fr_BE.UTF-8";
}
bool mayNeedAGuess(const std::string& name) { return name == "C" || name == "en_GB.UTF-8"; }

// A line saved at midnight to the millisecond with whole numbers shows neither its clock nor its
// separator: French and US English write it alike.
bool showsNothingOfItsLocale(const ResultsLineValues& line) {
    const LocalDateTime& when = line.when;
    const bool date_alone = when.hour == 0 && when.minute == 0 && when.second == 0;
    const std::optional<double> grade = line.totals.grade();
    return date_alone && averageText(line.averageSeconds, ".").find('.') == std::string::npos &&
           (!grade || gradeText(*grade, ".").find('.') == std::string::npos);
}

class LocaleRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("LOCPATH", BATTUES_TEST_LOCALES_DIR, 1);
        for (const TestLocale& locale : locales) {
            const SystemLocaleFormat format(locale.name);
            ASSERT_EQ(format.shortDate({2024, 3, 5, 14, 7, 9, 0}), locale.probe_date)
                << locale.name << " is not compiled in " << BATTUES_TEST_LOCALES_DIR;
            ASSERT_EQ(format.decimalSeparator(), locale.separator) << locale.name;
        }
        seed_ = std::random_device{}();
        random_.seed(seed_);
    }

    // An exercise as a pupil may leave it: any counters, an open question or not, any time of
    // any day of 1970 to 2060 (two-digit years included), and far more often than a pupil does,
    // exactly midnight.
    ResultsLineValues randomExercise() {
        auto between = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random_);
        };
        ResultsLineValues values;
        ExerciseTotals& totals = values.totals;
        totals.nbquestions = between(1, 30);
        totals.nbjustes = between(0, totals.nbquestions);
        totals.nbfausses = between(0, 40);
        const bool open_at_quit = between(0, 4) == 0;
        totals.nbabandons = between(0, totals.nbquestions - totals.nbjustes);
        const int answers = totals.nbjustes + totals.nbfausses + totals.nbabandons;
        totals.moyenne = open_at_quit || answers == 0
                             ? no_grade_yet
                             : 20.0 * totals.nbjustes / answers;
        const int answer_time = between(0, 1) == 0 ? between(0, 3000) : 0;
        values.averageSeconds = static_cast<double>(answer_time) / totals.nbquestions;
        LocalDateTime& when = values.when;
        when.year = between(1970, 2060);
        when.month = between(1, 12);
        const int days = when.month == 2 ? (when.year % 4 == 0 ? 29 : 28)
                         : (when.month == 4 || when.month == 6 || when.month == 9 || when.month == 11)
                             ? 30 : 31;
        when.day = between(1, days);
        if (between(0, 9) != 0) {
            when.hour = between(0, 23);
            when.minute = between(0, 59);
            when.second = between(0, 59);
        }
        return values;
    }

    // What the line says: the numbers as the writer cut them.
    static double asWritten(const std::string& text) {
        return std::stod(text.back() == '.' ? text.substr(0, text.size() - 1) : text);
    }

    struct Written {
        ResultsLineValues values;
        DateOrder order;
        std::string locale;
    };

    // Writes the lines in a results file, reads it back with `machine` as this computer's
    // order, and checks every line: each comes back exactly, or is one nothing could tell,
    // read as this computer writes dates and counted among the guesses. Returns how many were.
    std::int64_t roundTrip(std::vector<Written> written, DateOrder machine) {
        // The saves append, so a file's lines go forward in time.
        std::stable_sort(written.begin(), written.end(), [](const Written& a, const Written& b) {
            const LocalDateTime& x = a.values.when;
            const LocalDateTime& y = b.values.when;
            return std::tie(x.year, x.month, x.day, x.hour, x.minute, x.second) <
                   std::tie(y.year, y.month, y.day, y.hour, y.minute, y.second);
        });
        TemporaryFolder folder;
        std::string bytes = utf8ToWindows1252(results_header_line) + "\r\n";
        for (const Written& line : written)
            bytes += utf8ToWindows1252(exerciseLine(line.values, SystemLocaleFormat(line.locale))) +
                     "\r\n";
        const std::filesystem::path file = folder.root() / "Résultats.txt";
        EXPECT_TRUE(writeWholeFile(file, {bytes}).ok());
        const FileReading reading = readResultsFile(file, machine);
        EXPECT_EQ(reading.damagedCount, 0) << (reading.damaged.empty() ? "" : reading.damaged[0].excerpt);
        if (reading.lines.size() != written.size()) {
            ADD_FAILURE() << reading.lines.size() << " lines read of " << written.size();
            return 0;
        }
        bool c_or_british = false;
        for (const Written& line : written) c_or_british |= mayNeedAGuess(line.locale);
        std::int64_t guessed = 0;
        for (std::size_t i = 0; i < written.size(); ++i) {
            const ResultsLineValues& saved = written[i].values;
            const ReadLine& read = reading.lines[i];
            SCOPED_TRACE("line " + std::to_string(read.number) + " of " + written[i].locale +
                         ": " + exerciseLine(saved, SystemLocaleFormat(written[i].locale)));
            LocalDateTime expected = saved.when;
            if (read.orderGuessed) {
                ++guessed;
                EXPECT_TRUE((c_or_british && writesTheFormOfC(written[i].locale)) ||
                            showsNothingOfItsLocale(saved));
                // Read in the order the reader says it took.
                const std::string text =
                    exerciseLine(saved, SystemLocaleFormat(written[i].locale));
                expected = parseExerciseLine(text, read.dateOrder).values.when;
            }
            expectSameSecond(read.values.when, expected);
            EXPECT_EQ(read.values.totals.nbquestions, saved.totals.nbquestions);
            EXPECT_EQ(read.values.totals.nbjustes, saved.totals.nbjustes);
            EXPECT_EQ(read.values.totals.nbfausses, saved.totals.nbfausses);
            EXPECT_EQ(read.values.totals.nbabandons, saved.totals.nbabandons);
            EXPECT_EQ(read.values.averageSeconds, asWritten(averageText(saved.averageSeconds, ".")));
            const std::optional<double> grade = saved.totals.grade();
            EXPECT_EQ(read.values.totals.grade(),
                      grade ? std::optional<double>(asWritten(gradeText(*grade, ".")))
                            : std::nullopt);
        }
        EXPECT_EQ(reading.guessedCount(), guessed);
        return guessed;
    }

    unsigned seed_ = 0;
    std::mt19937 random_;
};

constexpr int lines_per_locale = 60;
constexpr DateOrder machine_orders[] = {DateOrder::day_first, DateOrder::month_first};

TEST_F(LocaleRoundTrip, EachLocaleAloneComesBackExactly) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    for (const DateOrder machine : machine_orders) {
        for (const TestLocale& locale : locales) {
            std::vector<Written> written;
            for (int i = 0; i < lines_per_locale; ++i)
                written.push_back({randomExercise(), locale.order, locale.name});
            // Sixty random days leave no doubt that some day is above 12.
            EXPECT_EQ(roundTrip(written, machine), 0) << locale.name;
        }
    }
}

TEST_F(LocaleRoundTrip, FilesMixingTwoLocalesComeBackExactlyOrTellTheirGuesses) {
    SCOPED_TRACE("seed " + std::to_string(seed_));
    for (const DateOrder machine : machine_orders) {
        for (std::size_t a = 0; a < locales.size(); ++a) {
            for (std::size_t b = a + 1; b < locales.size(); ++b) {
                std::vector<Written> written;
                for (int i = 0; i < 2 * lines_per_locale; ++i) {
                    const TestLocale& locale = locales[random_() % 2 == 0 ? a : b];
                    written.push_back({randomExercise(), locale.order, locale.name});
                }
                SCOPED_TRACE(std::string(locales[a].name) + " with " + locales[b].name);
                roundTrip(written, machine);
            }
        }
    }
}

// Every short date with every long time a locale's Region settings offer, and the pictures a
// user may type with month names: a term of lines comes back exactly on a computer that writes
// the day first and on one that writes the month first.
TEST_F(LocaleRoundTrip, EveryFormatOfWindowsRegionSettingsComesBackExactly) {
    for (const DateOrder machine : machine_orders) {
        for (const testing::RegionLocale& locale : testing::region_locales) {
            for (const char* date : locale.dates) {
                for (const char* time : locale.times) {
                    SCOPED_TRACE(std::string(locale.name) + " " + date + " " + time);
                    testing::expectTermComesBackExactly(
                        testing::WrittenAfterPictures(locale, date, time), machine);
                }
            }
        }
        for (const testing::TypedPicture& typed : testing::typed_pictures) {
            SCOPED_TRACE(std::string(typed.locale) + " " + typed.date + " " + typed.time);
            testing::expectTermComesBackExactly(
                testing::WrittenAfterPictures(testing::regionLocale(typed.locale), typed.date,
                                              typed.time),
                machine);
        }
    }
}

// The lines once misread, each alone in its file: what its form cannot tell is a guess the
// reading counts, and a month name or a day above 12 is never one.
struct LineAloneCase {
    const char* locale;
    const char* date;
    const char* time;
    LocalDateTime when;
    bool guessed;
};

TEST_F(LocaleRoundTrip, LinesOnceMisreadComeBackExactlyOrAsGuessesSaidSo) {
    const LineAloneCase cases[] = {
        // 2 January against 1 February: US or British English.
        {"en-US", "M/d/yy", "h:mm:ss tt", {2027, 1, 2, 21, 28, 16, 0}, true},
        {"en-US", "MM/dd/yy", "h:mm:ss tt", {2027, 1, 2, 21, 28, 16, 0}, true},
        // 2 January 2027 against 27 January 2002.
        {"en-US", "yy/MM/dd", "h:mm:ss tt", {2027, 1, 2, 21, 28, 12, 0}, true},
        {"en-US", "dd-MMM-yy", "h:mm:ss tt", {2027, 1, 2, 21, 28, 7, 0}, false},
        {"fr-FR", "dd-MMM-yy", "HH:mm:ss", {2027, 2, 2, 21, 28, 7, 0}, false},
        {"fr-FR", "dd-MMM-yy", "HH:mm:ss", {2027, 8, 15, 9, 0, 0, 0}, false},
        {"fr-FR", "dd-MMM-yy", "HH:mm:ss", {2027, 12, 24, 9, 0, 0, 0}, false},
        {"en-US", "M/d/yy", "h:mm:ss tt", {2027, 1, 13, 21, 28, 16, 0}, false},
    };
    for (const DateOrder machine : machine_orders) {
        for (const LineAloneCase& c : cases) {
            SCOPED_TRACE(std::string(c.locale) + " " + c.date + " " + c.time);
            EXPECT_EQ(testing::expectLineAloneExactOrGuessed(
                          testing::exerciseAt(c.when, 9),
                          testing::WrittenAfterPictures(testing::regionLocale(c.locale), c.date,
                                                        c.time),
                          machine),
                      c.guessed);
        }
    }
}

}  // namespace
}  // namespace battues::summary

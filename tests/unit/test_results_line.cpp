// Reading an exercise line back: the shapes the exercise writes in the locales it runs in, the
// lines that are not exercise lines, and a round trip through the exercise's own save.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "results/results_line.h"
#include "summary_fixture.h"

namespace battues {

namespace {

const std::string title_and_counters =
    " Reconnaissance auditive de battues , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, ";

struct ShapeCase {
    const char* name;
    std::string line;
    DateOrder order;
    LineError error;
    LocalDateTime when;  // checked when error is none
    double average;
    std::optional<double> grade;
    std::string exerciseName = {};  // a teacher's exercise; empty for the full exercise
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class ResultsLineShapeTest : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ResultsLineShapeTest, ReadsWhatTheLineSays) {
    const ShapeCase& c = GetParam();
    const ParsedResultsLine parsed = parseExerciseLine(c.line, c.order);
    ASSERT_EQ(parsed.error, c.error) << lineErrorText(parsed.error);
    if (c.error != LineError::none) return;
    const ResultsLineValues& v = parsed.values;
    summary::expectSameSecond(v.when, c.when);
    EXPECT_EQ(v.averageSeconds, c.average);
    EXPECT_EQ(v.totals.grade(), c.grade);
    EXPECT_EQ(v.exerciseName, c.exerciseName);
}

const std::string named_title_start = " Reconnaissance auditive de battues (";
const std::string named_counters =
    " , Questions: 11, Justes: 9, Fausses: 3, Abandons: 2, Rapidité: 7,90 sec., Note: 12,85";

constexpr LocalDateTime worked_example_time{2024, 3, 5, 14, 7, 9, 0};
constexpr LocalDateTime midnight{2024, 3, 6, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(
    Shapes, ResultsLineShapeTest,
    ::testing::Values(
        ShapeCase{"FrenchWorkedExample",
                  "05/03/2024 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"CLocaleTwoDigitYearAndPoint",
                  "03/05/24 14:07:09" + title_and_counters + "Rapidité: 7.90 sec., Note: 12.85",
                  DateOrder::month_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"UsEnglishTwelveHourClock",
                  "03/05/2024 02:07:09 PM" + title_and_counters + "Rapidité: 7.90 sec., Note: 12.85",
                  DateOrder::month_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"TwelveAmIsMidnightHour",
                  "03/05/2024 12:07:09 AM" + title_and_counters + "Rapidité: 7.90 sec., Note: 20",
                  DateOrder::month_first, LineError::none, LocalDateTime{2024, 3, 5, 0, 7, 9, 0},
                  7.9, 20.0},
        ShapeCase{"GermanDots", "05.03.2024 14:07:09" + title_and_counters +
                                    "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"IsoDateYearFirstWhateverTheOrder",
                  "2024-03-05 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::month_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"QuestionOpenAtQuitHasNoGrade",
                  "05/03/2024 14:07:09 Reconnaissance auditive de battues , Questions: 1, "
                  "Justes: 0, Fausses: 0, Abandons: 0, Rapidité: 0 sec., Note: 21",
                  DateOrder::day_first, LineError::none, worked_example_time, 0.0, std::nullopt},
        ShapeCase{"AtMidnightTheDateStandsAlone",
                  "06/03/2024" + title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::none, midnight, 7.9, 12.85},
        ShapeCase{"AverageCutRightAfterItsSeparator",
                  "05/03/2024 14:07:09" + title_and_counters + "Rapidité: 123, sec., Note: 5,599",
                  DateOrder::day_first, LineError::none, worked_example_time, 123.0, 5.599},
        ShapeCase{"TrailingBlanksOfAnEditedFile",
                  "05/03/2024 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 0  ",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 0.0},
        ShapeCase{"Header", "Résultat des tests", DateOrder::day_first,
                  LineError::not_an_exercise_line, {}, 0, {}},
        ShapeCase{"LineCutShortByADamagedDisk", "05/03/2024 14:07:09" + title_and_counters + "Rapi",
                  DateOrder::day_first, LineError::bad_average, {}, 0, {}},
        ShapeCase{"ThirtyFirstOfFebruary",
                  "31/02/2024 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::bad_date, {}, 0, {}},
        ShapeCase{"HourPastTheDay",
                  "05/03/2024 25:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::bad_time, {}, 0, {}},
        ShapeCase{"LetterInACounter",
                  "05/03/2024 14:07:09 Reconnaissance auditive de battues , Questions: 1l, "
                  "Justes: 0, Fausses: 0, Abandons: 0, Rapidité: 0 sec., Note: 21",
                  DateOrder::day_first, LineError::bad_counter, {}, 0, {}},
        ShapeCase{"GradeAboveTwentyThatIsNotTwentyOne",
                  "05/03/2024 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 35",
                  DateOrder::day_first, LineError::bad_grade, {}, 0, {}},
        ShapeCase{"TwoSeparatorsInTheGrade",
                  "05/03/2024 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 1,2,3",
                  DateOrder::day_first, LineError::bad_grade, {}, 0, {}},
        ShapeCase{"NoDate", title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::bad_date, {}, 0, {}},
        ShapeCase{"SwissFrenchDotsAndBlanks",
                  "05. 03. 24 14:07:09" + title_and_counters + "Rapidité: 7.90 sec., Note: 12.85",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"CanadianFrenchYearFirst",
                  "2024-03-05 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"TwoDigitYearOfTheNineties",
                  "03/05/99 14:07:09" + title_and_counters + "Rapidité: 7.90 sec., Note: 12.85",
                  DateOrder::month_first, LineError::none, LocalDateTime{1999, 3, 5, 14, 7, 9, 0},
                  7.9, 12.85},
        ShapeCase{"TwoDigitYearSixtyEightIsThisCentury",
                  "03/05/68 14:07:09" + title_and_counters + "Rapidité: 7.90 sec., Note: 12.85",
                  DateOrder::month_first, LineError::none, LocalDateTime{2068, 3, 5, 14, 7, 9, 0},
                  7.9, 12.85},
        ShapeCase{"MarkerWithDotsAndATimeZone",
                  "05/03/24 02:07:09 p.m. CET" + title_and_counters +
                      "Rapidité: 7.90 sec., Note: 12.85",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"MarkerBeforeTheTimeAndAnOffset",
                  "05/03/2024 PM 02:07:09 +0100" + title_and_counters +
                      "Rapidité: 7.90 sec., Note: 12.85",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85},
        ShapeCase{"TimeWithoutSeconds",
                  "05.03.2024 kl. 14.07" + title_and_counters + "Rapidité: 7,90 sec., Note: 12,85",
                  DateOrder::day_first, LineError::none, LocalDateTime{2024, 3, 5, 14, 7, 0, 0},
                  7.9, 12.85},
        ShapeCase{"ThirteenPm",
                  "03/05/2024 13:07:09 PM" + title_and_counters + "Rapidité: 7.90 sec., Note: 20",
                  DateOrder::month_first, LineError::bad_time, {}, 0, {}},
        ShapeCase{"TwentyNinthOfFebruaryOfAYearThatHasNone",
                  "29/02/23 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 20",
                  DateOrder::day_first, LineError::bad_date, {}, 0, {}},
        ShapeCase{"TeachersExerciseGivesItsName",
                  "05/03/2024 14:07:09" + named_title_start + "Débutants)" + named_counters,
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85, "Débutants"},
        // Written by another program: parentheses inside the name, up to the last one before
        // the questions' label.
        ShapeCase{"NameHoldingParentheses",
                  "05/03/2024 14:07:09" + named_title_start + "Niveau (2) : mesures)" + named_counters,
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85,
                  "Niveau (2) : mesures"},
        ShapeCase{"NameHoldingTheTitle",
                  "05/03/2024 14:07:09" + named_title_start + "Reconnaissance auditive de battues)" +
                      named_counters,
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 12.85,
                  "Reconnaissance auditive de battues"},
        ShapeCase{"NameNeverClosed",
                  "05/03/2024 14:07:09" + named_title_start + "Débutants" + named_counters,
                  DateOrder::day_first, LineError::not_an_exercise_line, {}, 0, {}},
        ShapeCase{"SomethingElseAfterTheTitle",
                  "05/03/2024 14:07:09 Reconnaissance auditive de battues [Débutants]" + named_counters,
                  DateOrder::day_first, LineError::not_an_exercise_line, {}, 0, {}},
        ShapeCase{"DateWithAFrenchMonthName",
                  "05 mars 2024 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 20",
                  DateOrder::day_first, LineError::none, worked_example_time, 7.9, 20},
        ShapeCase{"EnglishMonthName",
                  "02-Jan-27 9:28:07 PM" + title_and_counters + "Rapidité: 7.90 sec., Note: 20",
                  DateOrder::day_first, LineError::none, LocalDateTime{2027, 1, 2, 21, 28, 7, 0},
                  7.9, 20},
        // U+202F, as newer locale data puts it before the marker, in a UTF-8 line.
        ShapeCase{"NarrowNoBreakSpaceBeforeTheMarker",
                  "01/02/2027 9:28:16\xE2\x80\xAFPM" + title_and_counters +
                      "Rapidité: 7.90 sec., Note: 20",
                  DateOrder::month_first, LineError::none,
                  LocalDateTime{2027, 1, 2, 21, 28, 16, 0}, 7.9, 20},
        ShapeCase{"TwoDigitYearFirst",
                  "27/01/02 9:28:12 PM" + title_and_counters + "Rapidité: 7.90 sec., Note: 20",
                  DateOrder::year_first, LineError::none,
                  LocalDateTime{2027, 1, 2, 21, 28, 12, 0}, 7.9, 20},
        ShapeCase{"ANameInTheDaysPlace",
                  "Jan-02-27 14:07:09" + title_and_counters + "Rapidité: 7.90 sec., Note: 20",
                  DateOrder::day_first, LineError::bad_date, {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a line shows of the locale that wrote it.
constexpr DateOrders dmy = bitOf(DateOrder::day_first);
constexpr DateOrders mdy = bitOf(DateOrder::month_first);
constexpr DateOrders ymd = bitOf(DateOrder::year_first);

struct EvidenceCase {
    const char* name;
    std::string date_time;
    std::string numbers;  // the average and the grade
    DateOrders possible;  // the orders the numbers give a date in
    DateForm form;
};

void PrintTo(const EvidenceCase& c, std::ostream* out) { *out << c.name; }

class ResultsLineEvidenceTest : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(ResultsLineEvidenceTest, TellsTheFormAndWhatTheNumbersProve) {
    const EvidenceCase& c = GetParam();
    const LineDate date = lineDateOfLine(c.date_time + title_and_counters + c.numbers);
    EXPECT_TRUE(date.readable);
    EXPECT_EQ(date.possibleOrders(), c.possible);
    EXPECT_EQ(date.form.separators, c.form.separators);
    EXPECT_EQ(date.form.yearDigits, c.form.yearDigits);
    EXPECT_EQ(date.form.namedMonthPlace, c.form.namedMonthPlace);
    EXPECT_EQ(date.form.clock, c.form.clock);
    EXPECT_EQ(date.form.decimal, c.form.decimal);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ResultsLineEvidenceTest,
    ::testing::Values(
        EvidenceCase{"FrenchDayAboveTwelve", "25/03/2024 14:07:09",
                     "Rapidité: 7,90 sec., Note: 12,85", dmy,
                     {"/|/", 4, -1, LineClock::twenty_four_hour, ','}},
        EvidenceCase{"CMonthFirstProvenByTheSecondNumber", "12/19/26 00:21:51",
                     "Rapidité: 37.7 sec., Note: 2.5", mdy,
                     {"/|/", 2, -1, LineClock::twenty_four_hour, '.'}},
        EvidenceCase{"NothingProvenBothNumbersAtMostTwelve", "05/03/2024 14:07:09",
                     "Rapidité: 7,90 sec., Note: 12,85", dmy | mdy,
                     {"/|/", 4, -1, LineClock::twenty_four_hour, ','}},
        EvidenceCase{"YearFirstProvesItsOrder", "2024-03-05 14:07:09",
                     "Rapidité: 7,90 sec., Note: 12,85", ymd,
                     {"-|-", 4, -1, LineClock::twenty_four_hour, ','}},
        EvidenceCase{"UsEnglishMarkerAndTheGradesPointWhenTheAverageIsWhole",
                     "03/05/2024 02:07:09 PM", "Rapidité: 0 sec., Note: 2.5", dmy | mdy,
                     {"/|/", 4, -1, LineClock::twelve_hour, '.'}},
        EvidenceCase{"WholeNumbersShowNoSeparator", "05. 03. 24 14:07:09",
                     "Rapidité: 0 sec., Note: 20", dmy | mdy | ymd,
                     {". |. ", 2, -1, LineClock::twenty_four_hour, 0}},
        // yy/MM/dd and dd/MM/yy alike: 27 January 2002 or 2 January 2027.
        EvidenceCase{"TwoDigitYearFirstOrLast", "27/01/02 9:28:12 PM",
                     "Rapidité: 7.90 sec., Note: 12.85", dmy | ymd,
                     {"/|/", 2, -1, LineClock::twelve_hour, '.'}},
        EvidenceCase{"AYearAboveThirtyOneIsNoDay", "05/03/45 14:07:09",
                     "Rapidité: 7.90 sec., Note: 12.85", dmy | mdy,
                     {"/|/", 2, -1, LineClock::twenty_four_hour, '.'}},
        EvidenceCase{"EnglishMonthName", "02-Jan-27 9:28:07 PM",
                     "Rapidité: 7.90 sec., Note: 12.85", dmy | ymd,
                     {"-|-", 2, 1, LineClock::twelve_hour, '.'}},
        // The file's Windows-1252 bytes: é is 0xE9, û is 0xFB.
        EvidenceCase{"FrenchMonthNamesInTheFilesBytes", "02-f\xE9vr.-27 21:28:07",
                     "Rapidité: 7,90 sec., Note: 12,85", dmy | ymd,
                     {"-|-", 2, 1, LineClock::twenty_four_hour, ','}},
        EvidenceCase{"FrenchMonthNameInUtf8", "15-ao\xC3\xBBt-2027 21:28:07",
                     "Rapidité: 7,90 sec., Note: 12,85", dmy,
                     {"-|-", 4, 1, LineClock::twenty_four_hour, ','}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultsLineHeader, IsRecognisedWithBlanksAround) {
    EXPECT_TRUE(isResultsHeader("Résultat des tests"));
    EXPECT_TRUE(isResultsHeader(" Résultat des tests "));
    EXPECT_FALSE(isResultsHeader("Résultats des tests du jour"));
}

}  // namespace
}  // namespace battues

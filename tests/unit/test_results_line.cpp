// Reading an exercise line back: the shapes the exercise writes in the locales it runs in, the
// lines that are not exercise lines, and a round trip through the exercise's own save.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "results/date_order.h"
#include "results/results_line.h"
#include "summary_fixture.h"

namespace battues {

// Found by GoogleTest beside the type, to print a choice that differs.
void PrintTo(const OrderChoice& c, std::ostream* out) {
    *out << (c.order == DateOrder::day_first     ? "day first"
             : c.order == DateOrder::month_first ? "month first"
                                                 : "year first")
         << (c.guessed ? ", guessed" : "");
}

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
        ShapeCase{"DateWithAMonthName",
                  "05 mars 2024 14:07:09" + title_and_counters + "Rapidité: 7,90 sec., Note: 20",
                  DateOrder::day_first, LineError::bad_date, {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a line shows of the locale that wrote it.
struct EvidenceCase {
    const char* name;
    std::string date_time;
    std::string numbers;  // the average and the grade
    std::optional<DateOrder> proven;
    DateForm form;
};

void PrintTo(const EvidenceCase& c, std::ostream* out) { *out << c.name; }

class ResultsLineEvidenceTest : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(ResultsLineEvidenceTest, TellsTheFormAndWhatTheNumbersProve) {
    const EvidenceCase& c = GetParam();
    const LineDate date = lineDateOfLine(c.date_time + title_and_counters + c.numbers);
    EXPECT_TRUE(date.readable);
    EXPECT_EQ(date.provenOrder(), c.proven);
    EXPECT_EQ(date.form.separators, c.form.separators);
    EXPECT_EQ(date.form.yearDigits, c.form.yearDigits);
    EXPECT_EQ(date.form.clock, c.form.clock);
    EXPECT_EQ(date.form.decimal, c.form.decimal);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ResultsLineEvidenceTest,
    ::testing::Values(
        EvidenceCase{"FrenchDayAboveTwelve", "25/03/2024 14:07:09",
                     "Rapidité: 7,90 sec., Note: 12,85", DateOrder::day_first,
                     {"/|/", 4, LineClock::twenty_four_hour, ','}},
        EvidenceCase{"CMonthFirstProvenByTheSecondNumber", "12/19/26 00:21:51",
                     "Rapidité: 37.7 sec., Note: 2.5", DateOrder::month_first,
                     {"/|/", 2, LineClock::twenty_four_hour, '.'}},
        EvidenceCase{"NothingProvenBothNumbersAtMostTwelve", "05/03/2024 14:07:09",
                     "Rapidité: 7,90 sec., Note: 12,85", std::nullopt, {"/|/", 4, LineClock::twenty_four_hour, ','}},
        EvidenceCase{"YearFirstProvesItsOrder", "2024-03-05 14:07:09",
                     "Rapidité: 7,90 sec., Note: 12,85", DateOrder::year_first,
                     {"-|-", 4, LineClock::twenty_four_hour, ','}},
        EvidenceCase{"UsEnglishMarkerAndTheGradesPointWhenTheAverageIsWhole",
                     "03/05/2024 02:07:09 PM", "Rapidité: 0 sec., Note: 2.5", std::nullopt,
                     {"/|/", 4, LineClock::twelve_hour, '.'}},
        EvidenceCase{"WholeNumbersShowNoSeparator", "05. 03. 24 14:07:09",
                     "Rapidité: 0 sec., Note: 20", std::nullopt, {". |. ", 2, LineClock::twenty_four_hour, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file's lines, read together: each line's order comes from all of them.
struct FileOrderCase {
    const char* name;
    std::vector<std::string> date_times;  // each line's date and time, then its numbers after '|'
    DateOrder machine;
    std::vector<OrderChoice> expected;
};

void PrintTo(const FileOrderCase& c, std::ostream* out) { *out << c.name; }

class FileDateOrderTest : public ::testing::TestWithParam<FileOrderCase> {};

TEST_P(FileDateOrderTest, EachLineGetsTheOrderTheEvidenceGives) {
    const FileOrderCase& c = GetParam();
    std::vector<LineDate> lines;
    for (const std::string& entry : c.date_times) {
        const std::size_t bar = entry.find('|');
        lines.push_back(lineDateOfLine(entry.substr(0, bar) + title_and_counters +
                                       entry.substr(bar + 1)));
    }
    FileDateOrders orders(c.machine);
    for (const LineDate& line : lines) orders.add(line);
    std::vector<OrderChoice> chosen;
    for (const LineDate& line : lines) chosen.push_back(orders.orderFor(line));
    EXPECT_EQ(chosen, c.expected);
}

const std::string c_numbers = "|Rapidité: 7.90 sec., Note: 12.85";
const std::string french_numbers = "|Rapidité: 7,90 sec., Note: 12,85";
const std::string whole_numbers = "|Rapidité: 0 sec., Note: 21";
constexpr OrderChoice day_first{DateOrder::day_first, false};
constexpr OrderChoice month_first{DateOrder::month_first, false};
constexpr OrderChoice year_first{DateOrder::year_first, false};
constexpr OrderChoice guessed_day_first{DateOrder::day_first, true};
constexpr OrderChoice guessed_month_first{DateOrder::month_first, true};

INSTANTIATE_TEST_SUITE_P(
    Files, FileDateOrderTest,
    ::testing::Values(
        // The first line used to decide for the whole file, by its average alone.
        FileOrderCase{"UsEnglishWithAWholeAverageFirst",
                      {"03/05/2024 02:07:09 PM|Rapidité: 0 sec., Note: 20",
                       "03/06/2024 09:00:00 AM|Rapidité: 7.90 sec., Note: 12.85"},
                      DateOrder::day_first,
                      {month_first, month_first}},
        FileOrderCase{"FrenchLinesThenALineOfTheCLocale",
                      {"05/03/2024 14:07:09" + french_numbers, "12/19/26 00:21:51" + c_numbers,
                       "12/07/26 00:21:51" + c_numbers},
                      DateOrder::day_first,
                      {day_first, month_first, month_first}},
        FileOrderCase{"ADayAboveTwelveInAnotherLineOfTheSameForm",
                      {"03/05/24 14:07:09" + c_numbers, "03/25/24 14:07:09" + c_numbers},
                      DateOrder::day_first,
                      {month_first, month_first}},
        // Only C and British English write this form: nothing tells them apart.
        FileOrderCase{"CAgainstBritishEnglishReadsAsThisComputerDoes",
                      {"03/05/24 14:07:09" + c_numbers},
                      DateOrder::day_first,
                      {guessed_day_first}},
        FileOrderCase{"TheSameOnAComputerThatWritesTheMonthFirst",
                      {"03/05/24 14:07:09" + c_numbers},
                      DateOrder::month_first,
                      {guessed_month_first}},
        // Both orders proven among lines of one form: the unproven ones stay a guess.
        FileOrderCase{"CAndBritishEnglishMixed",
                      {"03/25/24 14:07:09" + c_numbers, "25/03/24 14:07:09" + c_numbers,
                       "03/05/24 14:07:09" + c_numbers},
                      DateOrder::day_first,
                      {month_first, day_first, guessed_day_first}},
        // A whole average and grade: Belgian French writes the form with a comma, which the
        // file's other lines show.
        FileOrderCase{"WholeNumbersTakeTheOrderOfTheFilesOnlyPossibleWriter",
                      {"03/05/24 14:07:09" + whole_numbers, "04/06/24 10:00:00" + french_numbers},
                      DateOrder::month_first,
                      {day_first, day_first}},
        FileOrderCase{"FormsOnlyDayFirstLocalesWriteNeedNoProof",
                      {"05/03/2024 14:07:09" + french_numbers, "05.03.2024 14:07:09" + french_numbers,
                       "05. 03. 24 14:07:09" + c_numbers},
                      DateOrder::month_first,
                      {day_first, day_first, day_first}},
        // A date alone shows no clock: the US English form it may be is month first.
        FileOrderCase{"UsEnglishDateAloneAtMidnight",
                      {"03/05/2024|Rapidité: 7.90 sec., Note: 12.85"},
                      DateOrder::day_first,
                      {month_first}},
        FileOrderCase{"YearFirstNeedsNothing",
                      {"2024-03-05 14:07:09" + french_numbers},
                      DateOrder::month_first,
                      {year_first}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocaleDateOrder, ComesFromTheDateTheLocaleWrites) {
    EXPECT_EQ(dateOrderOf(FrenchLocaleFormat()), DateOrder::day_first);
    class MonthFirst final : public LocaleFormat {
    public:
        std::string decimalSeparator() const override { return "."; }
        std::string shortDate(const LocalDateTime& when) const override {
            return std::to_string(when.month) + "/" + std::to_string(when.day) + "/" +
                   std::to_string(when.year % 100);
        }
        std::string longTime(const LocalDateTime&) const override { return "00:00:00"; }
    };
    EXPECT_EQ(dateOrderOf(MonthFirst()), DateOrder::month_first);
}

TEST(ResultsLineHeader, IsRecognisedWithBlanksAround) {
    EXPECT_TRUE(isResultsHeader("Résultat des tests"));
    EXPECT_TRUE(isResultsHeader(" Résultat des tests "));
    EXPECT_FALSE(isResultsHeader("Résultats des tests du jour"));
}

}  // namespace
}  // namespace battues

// Reading an exercise line back: the shapes the exercise writes in the locales it runs in, the
// lines that are not exercise lines, and a round trip through the exercise's own save.
#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    EXPECT_EQ(v.grade, c.grade);
}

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
                  DateOrder::day_first, LineError::bad_date, {}, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultsLineDateOrder, ADayAboveTwelveProvesTheOrder) {
    const std::string rest = title_and_counters + "Rapidité: 7,90 sec., Note: 12,85";
    EXPECT_EQ(provenDateOrder("25/03/2024 14:07:09" + rest), DateOrder::day_first);
    EXPECT_EQ(provenDateOrder("03/25/24 14:07:09" + rest), DateOrder::month_first);
    EXPECT_EQ(provenDateOrder("05/03/2024 14:07:09" + rest), std::nullopt);
    EXPECT_EQ(provenDateOrder("2024-03-25 14:07:09" + rest), std::nullopt);
}

TEST(ResultsLineDateOrder, WithoutProofSlashesAndAPointMeanMonthFirst) {
    const std::string rest = "Rapidité: 7.90 sec., Note: 12.85";
    EXPECT_EQ(likelyDateOrder("03/05/24 14:07:09" + title_and_counters + rest),
              DateOrder::month_first);
    EXPECT_EQ(likelyDateOrder("05.03.2024 14:07:09" + title_and_counters + rest),
              DateOrder::day_first);
    EXPECT_EQ(likelyDateOrder("05/03/2024 14:07:09" + title_and_counters +
                              "Rapidité: 7,90 sec., Note: 12,85"),
              DateOrder::day_first);
}

TEST(ResultsLineHeader, IsRecognisedWithBlanksAround) {
    EXPECT_TRUE(isResultsHeader("Résultat des tests"));
    EXPECT_TRUE(isResultsHeader(" Résultat des tests "));
    EXPECT_FALSE(isResultsHeader("Résultats des tests du jour"));
}

}  // namespace
}  // namespace battues

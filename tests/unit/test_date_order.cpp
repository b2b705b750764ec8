// The order of day, month and year each line of a file is read in, from all the file's lines;
// and the order this computer's locale writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "results/date_order.h"
#include "results/results_line.h"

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
    std::vector<FileDateOrders::LineId> ids;
    for (const LineDate& line : lines) ids.push_back(orders.add(line));
    std::vector<OrderChoice> chosen;
    for (const FileDateOrders::LineId id : ids) chosen.push_back(orders.orderFor(id));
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
                       "03/16/2024 09:00:00 AM|Rapidité: 7.90 sec., Note: 12.85"},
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
        // Lines of one form in several orders: the others take the order that keeps the file's
        // dates going forward (3 May after 25 March, and 25 March 2024, not 24 March 2025,
        // before it), each decided line placing the next.
        FileOrderCase{"CAndBritishEnglishMixed",
                      {"03/25/24 14:07:09" + c_numbers, "25/03/24 14:07:09" + c_numbers,
                       "03/05/24 14:07:09" + c_numbers},
                      DateOrder::day_first,
                      {month_first, day_first, day_first}},
        FileOrderCase{"MixedWithNothingAroundToPlaceThem",
                      {"03/25/24 14:07:09" + c_numbers, "25/03/24 14:07:09" + c_numbers,
                       "03/05/24 14:07:09" + c_numbers, "03/04/24 14:07:09" + c_numbers},
                      DateOrder::day_first,
                      {month_first, day_first, day_first, guessed_day_first}},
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
        // A date alone shows no clock: US English, or British English and Swiss French as
        // Windows writes them.
        FileOrderCase{"DateAloneAtMidnightWithAPoint",
                      {"03/05/2024|Rapidité: 7.90 sec., Note: 12.85"},
                      DateOrder::month_first,
                      {guessed_month_first}},
        FileOrderCase{"UsEnglishDateAloneAtMidnightAmongItsOwnLines",
                      {"03/05/2024|Rapidité: 7.90 sec., Note: 12.85",
                       "03/17/2024 02:07:09 PM" + c_numbers},
                      DateOrder::day_first,
                      {month_first, month_first}},
        // Windows' Region settings: M/d/yy with h:mm:ss tt is US English, dd/MM/yy with it
        // British English; yy/MM/dd is US English too.
        FileOrderCase{"TwoDigitYearAnd12HourClockAlone",
                      {"01/02/27 9:28:16 PM" + c_numbers},
                      DateOrder::month_first,
                      {guessed_month_first}},
        FileOrderCase{"TwoDigitYearFirstPlacedByTheLineAbove",
                      {"01/01/2027 10:00:00" + french_numbers, "27/01/02 9:28:12 PM" + c_numbers},
                      DateOrder::day_first,
                      {day_first, year_first}},
        FileOrderCase{"TwoDigitYearFirstOrLastNothingTells",
                      {"27/01/02 9:28:12 PM" + c_numbers},
                      DateOrder::month_first,
                      {guessed_day_first}},
        FileOrderCase{"TwoDigitYearLastKeepsTheLinesGoingForward",
                      {"19/01/27 10:00:00" + c_numbers, "02/02/27 10:00:00" + c_numbers},
                      DateOrder::month_first,
                      {day_first, day_first}},
        FileOrderCase{"TwoDigitYearFirstKeepsTheLinesGoingForward",
                      {"27/01/19 10:00:00" + c_numbers, "27/02/02 10:00:00" + c_numbers},
                      DateOrder::day_first,
                      {year_first, year_first}},
        // dd-MMM-yy: only US English offers a month name, the day before it.
        FileOrderCase{"MonthNameInTheMiddle",
                      {"02-Jan-27 9:28:07 PM" + c_numbers},
                      DateOrder::month_first,
                      {day_first}},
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
    // yy/MM/dd, as a Windows user may pick it: "01/11/23".
    class TwoDigitYearFirst final : public LocaleFormat {
    public:
        std::string decimalSeparator() const override { return "."; }
        std::string shortDate(const LocalDateTime& when) const override {
            char text[16];
            std::snprintf(text, sizeof text, "%02d/%02d/%02d", when.year % 100, when.month,
                          when.day);
            return text;
        }
        std::string longTime(const LocalDateTime&) const override { return "00:00:00"; }
    };
    EXPECT_EQ(dateOrderOf(TwoDigitYearFirst()), DateOrder::year_first);
}

}  // namespace
}  // namespace battues

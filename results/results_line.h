#pragma once
// One exercise line of the results file, as UTF-8 text: the line the exercise writes at quit,
// and the same line read back (by the teachers' summary) with the same number and date rules.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/locale_format.h"
#include "results/exercise_totals.h"

namespace battues {

// The first line of every results file.
inline constexpr std::string_view results_header_line = "Résultat des tests";

// The exercise's line (UTF-8, without line break): date, time, title, the four counters,
// the average answer time cut to 4 characters and the grade cut to 5.
std::string exerciseLine(const ExerciseTotals& record, const LocalDateTime& when,
                         const LocaleFormat& locale);

// What a line says, numbers as written (the average and the grade already cut).
struct ResultsLineValues {
    LocalDateTime when;  // to the second; 00:00:00 when the line gives the date alone
    std::int32_t questions = 0;
    std::int32_t right = 0;
    std::int32_t wrong = 0;
    std::int32_t givenUp = 0;
    double averageSeconds = 0;
    std::optional<double> grade;  // empty when the line says 21: no grade had been computed
};

// Why a line is not an exercise line.
enum class LineError {
    none,
    not_an_exercise_line,  // no title, or fields missing or out of order
    bad_date,
    bad_time,
    bad_counter,
    bad_average,
    bad_grade,
};

// A French text for the teacher ("date illisible").
std::string_view lineErrorText(LineError error);

// How the short date's day and month are ordered; the locale that wrote a file is not known.
enum class DateOrder { day_first, month_first };

// The order a line proves (a day above 12 in one place), or nothing when it proves none.
// A year written first (2024-03-05) always reads year, month, day.
std::optional<DateOrder> provenDateOrder(std::string_view line);

// The order to assume when no line of a file proves one: day first, unless the line's decimal
// separator is a point and its date uses slashes (the C and US English short dates).
DateOrder likelyDateOrder(std::string_view line);

struct ParsedResultsLine {
    LineError error = LineError::none;
    ResultsLineValues values;  // meaningful when error is none
};

// Whether the line is the header "Résultat des tests" (blanks around it ignored).
bool isResultsHeader(std::string_view line);

// Reads an exercise line (UTF-8, without its break). Dates as any locale's short date writes
// them (numbers with any separators, the year first, last, two or four digits), times with
// seconds and an optional AM/PM marker; decimal comma or point.
ParsedResultsLine parseExerciseLine(std::string_view line, DateOrder order);

}  // namespace battues

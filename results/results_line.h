#pragma once
// One exercise line of the results file, as UTF-8 text: the line the exercise writes at quit,
// and the same line read back (by the teachers' summary) with the same labels. Std only.

#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/locale_format.h"
#include "results/exercise_totals.h"
#include "results/line_date.h"

namespace battues {

// The first line of every results file.
inline constexpr std::string_view results_header_line = "Résultat des tests";

// What an exercise line records.
struct ResultsLineValues {
    LocalDateTime when;  // to the second; 00:00:00 when the line gives the date alone
    ExerciseTotals totals;
    // The average answer time: the total answer time over the questions. Read back, it is the
    // value as the line cut it.
    double averageSeconds = 0;
    // A teacher's exercise's name (UTF-8), written in parentheses after the title; empty for
    // the full exercise, whose line has none. Read back, it is the name as the line wrote it.
    std::string exerciseName;
};

// The exercise's line (UTF-8, without line break): date, time, title (with the exercise's
// name, when it has one), the four counters, the average answer time cut to 4 characters and
// the grade cut to 5.
std::string exerciseLine(const ResultsLineValues& values, const LocaleFormat& locale);

// A name as the line writes it: every character that sets the line's fields apart ("," ":"
// "(" ")") or could break it (a control character, a line break) becomes a blank, blanks are
// run together and trimmed, and the name is cut to longest_written_name characters, so that
// every reader of the line finds its fields where a line without a name has them. A name with
// nothing left is written "?". Empty for an empty name.
inline constexpr std::size_t longest_written_name = 80;
std::string writtenExerciseName(std::string_view name);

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

struct ParsedResultsLine {
    LineError error = LineError::none;
    ResultsLineValues values;  // meaningful when error is none
};

// Whether the line is the header "Résultat des tests" (blanks around it ignored).
bool isResultsHeader(std::string_view line);

// What the line's date and time and its numbers show of the locale that wrote it, before the
// order of its day and month is known (see date_order.h). The line may be UTF-8 or still in
// its file's Windows-1252 bytes: its date, title and labels read alike in both.
LineDate lineDateOfLine(std::string_view line);

// Reads an exercise line (UTF-8, without its break), its date in `order`. Times with or without
// a 12-hour marker; decimal comma, point or any other separator.
ParsedResultsLine parseExerciseLine(std::string_view line, DateOrder order);

}  // namespace battues

#include "results/results_line.h"

#include <charconv>
#include <cstdlib>
#include <system_error>

#include "common/number_text.h"

namespace battues {

namespace {

// The labels of the line, in their order; the writer and the parser both use them.
constexpr std::string_view title = "Reconnaissance auditive de battues";
constexpr std::string_view questions_label = " , Questions: ";  // the blank after the title first
// A teacher's exercise's name, between the title and the questions' label.
constexpr std::string_view name_start = " (";
constexpr char name_end = ')';
constexpr std::string_view name_end_and_questions = ") , Questions: ";
static_assert(name_end_and_questions.substr(1) == questions_label);
constexpr std::string_view no_name_left = "?";
constexpr std::string_view right_label = ", Justes: ";
constexpr std::string_view wrong_label = ", Fausses: ";
constexpr std::string_view given_up_label = ", Abandons: ";
constexpr std::string_view average_label = ", Rapidité: ";
constexpr std::string_view average_unit = " sec.";
constexpr std::string_view grade_label = ", Note: ";
// ", Rapidit": the average's label before its accented letter.
constexpr std::size_t average_ascii_part = 9;

constexpr std::size_t longest_counter_digits = 9;  // fits an int32
constexpr std::size_t longest_real_digits = 15;
constexpr double highest_grade = 20.0;

// Exact midnight, milliseconds included: only then does the line carry the date alone.
bool isMidnight(const LocalDateTime& when) {
    return when.hour == 0 && when.minute == 0 && when.second == 0 && when.millisecond == 0;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Steps over `expected` at the start of `rest`.
bool consume(std::string_view& rest, std::string_view expected) {
    if (rest.substr(0, expected.size()) != expected) return false;
    rest.remove_prefix(expected.size());
    return true;
}

// A whole number at the start of `rest`: digits only.
bool consumeCounter(std::string_view& rest, std::int32_t& value) {
    std::size_t digits = 0;
    std::int64_t number = 0;
    while (digits < rest.size() && isDigit(rest[digits])) {
        if (digits == longest_counter_digits) return false;
        number = number * 10 + (rest[digits++] - '0');
    }
    if (digits == 0) return false;
    value = static_cast<std::int32_t>(number);
    rest.remove_prefix(digits);
    return true;
}

// A real text as the exercise writes it: digits, then possibly one separator (a comma, a point or
// another locale's character) and more digits; a text cut right after its separator ("123,") is
// read as the whole number before it.
std::optional<double> realValue(std::string_view text) {
    std::string decimal;
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i])) decimal += text[i++];
    if (decimal.empty() || decimal.size() > longest_real_digits) return std::nullopt;
    if (i < text.size()) {
        if (isBlank(text[i]) || text[i] == '-' || text[i] == '+') return std::nullopt;
        // The separator: one UTF-8 character.
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        decimal += '.';
        const std::size_t fraction_start = i;
        while (i < text.size() && isDigit(text[i])) decimal += text[i++];
        if (i != text.size() || i - fraction_start > longest_real_digits) return std::nullopt;
    }
    double value = 0;
#if defined(__cpp_lib_to_chars)
    // from_chars ignores the program's locale, which Qt sets from the environment.
    const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
    if (error != std::errc() || end != decimal.data() + decimal.size()) return std::nullopt;
#else
    // A C++ library without floating-point from_chars (the browser build's), in the C locale
    // that the program never leaves.
    char* end = nullptr;
    value = std::strtod(decimal.c_str(), &end);
    if (end != decimal.c_str() + decimal.size()) return std::nullopt;
#endif
    return value;
}

// The decimal separator of a number at the start of `text` (its first byte), or 0 when the
// number is whole.
char decimalSeparatorAt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isDigit(text[i])) ++i;
    if (i == 0 || i == text.size() || isBlank(text[i])) return 0;
    return text[i];
}

// The decimal separator the line's average or grade shows; 0 when both are whole. The labels
// are looked for by their ASCII part, so that the line may still be in its file's bytes.
char decimalSeparatorOf(std::string_view line) {
    const std::size_t average_at = line.find(average_label.substr(0, average_ascii_part));
    if (average_at != std::string_view::npos) {
        const std::size_t value_at = line.find(": ", average_at);
        if (value_at != std::string_view::npos) {
            if (const char separator = decimalSeparatorAt(line.substr(value_at + 2)))
                return separator;
        }
    }
    const std::size_t grade_at = line.find(grade_label);
    if (grade_at == std::string_view::npos) return 0;
    return decimalSeparatorAt(line.substr(grade_at + grade_label.size()));
}

// Where the title stands, and the date and time text before it.
std::string_view dateTextOf(std::string_view line, std::size_t& title_at) {
    title_at = line.find(title);
    if (title_at == std::string_view::npos) return {};
    return trimmed(line.substr(0, title_at));
}

bool isNameBreak(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == ',' || c == ':' || c == '(' || c == ')';
}

}  // namespace

std::string writtenExerciseName(std::string_view name) {
    std::string written;
    std::size_t characters = 0;
    bool blank_pending = false;
    for (std::size_t i = 0; i < name.size() && characters < longest_written_name;) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (isNameBreak(c) || isBlank(static_cast<char>(c))) {
            blank_pending = !written.empty();
            ++i;
            continue;
        }
        if (blank_pending) {
            if (characters + 1 == longest_written_name) break;  // no room after the blank
            written += ' ';
            ++characters;
            blank_pending = false;
        }
        // One whole UTF-8 character: its lead byte and the continuation bytes after it.
        std::size_t end = i + 1;
        while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
        written.append(name, i, end - i);
        ++characters;
        i = end;
    }
    if (written.empty() && !name.empty()) return std::string(no_name_left);
    return written;
}

std::string exerciseLine(const ResultsLineValues& values, const LocaleFormat& locale) {
    const std::string separator = locale.decimalSeparator();
    const ExerciseTotals& totals = values.totals;
    std::string line = locale.shortDate(values.when);
    if (!isMidnight(values.when)) {
        line += ' ';
        line += locale.longTime(values.when);
    }
    line += ' ';
    line += title;
    if (const std::string name = writtenExerciseName(values.exerciseName); !name.empty()) {
        line += name_start;
        line += name;
        line += name_end;
    }
    line += questions_label;
    line += wholeText(totals.nbquestions);
    line += right_label;
    line += wholeText(totals.nbjustes);
    line += wrong_label;
    line += wholeText(totals.nbfausses);
    line += given_up_label;
    line += wholeText(totals.nbabandons);
    line += average_label;
    line += averageText(values.averageSeconds, separator);
    line += average_unit;
    line += grade_label;
    line += gradeText(totals.moyenne, separator);
    return line;
}

std::string_view lineErrorText(LineError error) {
    switch (error) {
    case LineError::none: return "ligne lue";
    case LineError::not_an_exercise_line: return "ce n'est pas une ligne d'exercice";
    case LineError::bad_date: return "date illisible";
    case LineError::bad_time: return "heure illisible";
    case LineError::bad_counter: return "nombre de questions ou de réponses illisible";
    case LineError::bad_average: return "rapidité illisible";
    case LineError::bad_grade: return "note illisible";
    }
    return "ligne illisible";
}

bool isResultsHeader(std::string_view line) { return trimmed(line) == results_header_line; }

LineDate lineDateOfLine(std::string_view line) {
    std::size_t title_at = 0;
    LineDate date = lineDateOf(dateTextOf(line, title_at));
    date.form.decimal = decimalSeparatorOf(line);
    return date;
}

ParsedResultsLine parseExerciseLine(std::string_view line, DateOrder order) {
    ParsedResultsLine parsed;
    line = trimmed(line);
    std::size_t title_at = 0;
    const std::string_view date_text = dateTextOf(line, title_at);
    std::string_view rest;
    if (title_at != std::string_view::npos) rest = line.substr(title_at + title.size());
    ResultsLineValues& values = parsed.values;
    if (title_at != std::string_view::npos && consume(rest, name_start)) {
        // A teacher's exercise: its name runs to the parenthesis before the questions' label.
        const std::size_t end = rest.find(name_end_and_questions);
        if (end == std::string_view::npos) {
            parsed.error = LineError::not_an_exercise_line;
            return parsed;
        }
        values.exerciseName = std::string(trimmed(rest.substr(0, end)));
        rest.remove_prefix(end + 1);
    }
    if (title_at == std::string_view::npos || !consume(rest, questions_label)) {
        parsed.error = LineError::not_an_exercise_line;
        return parsed;
    }
    switch (readDateTime(lineDateOf(date_text), order, values.when)) {
    case DateTimeError::none: break;
    case DateTimeError::bad_date: parsed.error = LineError::bad_date; return parsed;
    case DateTimeError::bad_time: parsed.error = LineError::bad_time; return parsed;
    }

    ExerciseTotals& totals = values.totals;
    if (!consumeCounter(rest, totals.nbquestions) || !consume(rest, right_label) ||
        !consumeCounter(rest, totals.nbjustes) || !consume(rest, wrong_label) ||
        !consumeCounter(rest, totals.nbfausses) || !consume(rest, given_up_label) ||
        !consumeCounter(rest, totals.nbabandons)) {
        parsed.error = LineError::bad_counter;
        return parsed;
    }
    const std::size_t unit_at = rest.find(average_unit);
    if (!consume(rest, average_label) || unit_at == std::string_view::npos) {
        parsed.error = LineError::bad_average;
        return parsed;
    }
    const std::optional<double> average =
        realValue(rest.substr(0, unit_at - average_label.size()));
    if (!average) {
        parsed.error = LineError::bad_average;
        return parsed;
    }
    values.averageSeconds = *average;
    rest.remove_prefix(unit_at - average_label.size() + average_unit.size());
    if (!consume(rest, grade_label)) {
        parsed.error = LineError::bad_grade;
        return parsed;
    }
    const std::optional<double> grade = realValue(rest);
    if (!grade || (*grade > highest_grade && *grade != no_grade_yet)) {
        parsed.error = LineError::bad_grade;
        return parsed;
    }
    totals.moyenne = *grade;
    return parsed;
}

}  // namespace battues

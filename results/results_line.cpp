#include "results/results_line.h"

#include <array>
#include <cctype>
#include <charconv>
#include <system_error>

#include "common/number_text.h"

namespace battues {

namespace {

constexpr std::string_view exercise_title = " Reconnaissance auditive de battues ";
// Where the date and time end: the title, then the first field.
constexpr std::string_view title_and_first_field = "Reconnaissance auditive de battues , Questions: ";
constexpr std::string_view right_label = ", Justes: ";
constexpr std::string_view wrong_label = ", Fausses: ";
constexpr std::string_view given_up_label = ", Abandons: ";
constexpr std::string_view average_label = ", Rapidité: ";
constexpr std::string_view average_unit = " sec.";
constexpr std::string_view grade_label = ", Note: ";

constexpr int date_numbers = 3;
constexpr int date_and_time_numbers = 6;
constexpr int last_month = 12;
constexpr int last_day_of_any_month = 31;
constexpr int february = 2;
constexpr int leap_february_days = 29;
constexpr std::size_t shortest_year_digits_first = 3;  // 2024-03-05, not 05-03-24
constexpr int last_hour = 23;
constexpr int last_minute = 59;
constexpr int last_second = 60;  // a leap second, as strftime may write it
constexpr int hours_on_a_clock_face = 12;
constexpr int two_digit_year_century = 2000;
constexpr int shortest_written_year = 100;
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

// The digit runs of the date and time text, each with its length in digits.
struct DateNumbers {
    std::array<int, date_and_time_numbers> value{};
    std::array<std::size_t, date_and_time_numbers> digits{};
    int count = 0;
    bool tooMany = false;
    bool afternoon = false;  // a PM marker
    bool morning = false;    // an AM marker
};

DateNumbers dateNumbersOf(std::string_view text) {
    DateNumbers numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!isDigit(text[i])) {
            const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
            const char next = i + 1 < text.size()
                ? static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1]))) : '\0';
            // "PM", "P.M.", "AM", "A.M." after the time.
            if ((c == 'P' || c == 'A') && (next == 'M' || next == '.') &&
                numbers.count == date_and_time_numbers) {
                (c == 'P' ? numbers.afternoon : numbers.morning) = true;
            }
            ++i;
            continue;
        }
        std::size_t end = i;
        int value = 0;
        while (end < text.size() && isDigit(text[end]) && end - i < longest_counter_digits)
            value = value * 10 + (text[end++] - '0');
        if (numbers.count == date_and_time_numbers || (end < text.size() && isDigit(text[end]))) {
            numbers.tooMany = true;
            return numbers;
        }
        numbers.value[numbers.count] = value;
        numbers.digits[numbers.count] = end - i;
        ++numbers.count;
        i = end;
    }
    return numbers;
}

bool yearComesFirst(const DateNumbers& numbers) {
    return numbers.digits[0] >= shortest_year_digits_first ||
           numbers.value[0] > last_day_of_any_month;
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, last_month> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == february && leap ? leap_february_days
                                     : days[static_cast<std::size_t>(month - 1)];
}

bool readDate(const DateNumbers& numbers, DateOrder order, LocalDateTime& when) {
    int day = 0;
    int month = 0;
    int year = 0;
    if (yearComesFirst(numbers)) {
        year = numbers.value[0];
        month = numbers.value[1];
        day = numbers.value[2];
    } else {
        const bool dayFirst = order == DateOrder::day_first;
        day = numbers.value[dayFirst ? 0 : 1];
        month = numbers.value[dayFirst ? 1 : 0];
        year = numbers.value[2];
    }
    if (year < shortest_written_year) year += two_digit_year_century;
    if (month < 1 || month > last_month || day < 1 || day > daysInMonth(year, month)) return false;
    when.year = year;
    when.month = month;
    when.day = day;
    return true;
}

bool readTime(const DateNumbers& numbers, LocalDateTime& when) {
    int hour = numbers.value[3];
    const int minute = numbers.value[4];
    const int second = numbers.value[5];
    if (numbers.afternoon || numbers.morning) {
        if (hour < 1 || hour > hours_on_a_clock_face) return false;
        hour %= hours_on_a_clock_face;
        if (numbers.afternoon) hour += hours_on_a_clock_face;
    }
    if (hour > last_hour || minute > last_minute || second > last_second) return false;
    when.hour = hour;
    when.minute = minute;
    when.second = second;
    return true;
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
    // from_chars ignores the program's locale, which Qt sets from the environment.
    const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
    if (error != std::errc() || end != decimal.data() + decimal.size()) return std::nullopt;
    return value;
}

// The date and time text before the title.
std::string_view dateTextOf(std::string_view line, std::size_t& title_at) {
    title_at = line.find(title_and_first_field);
    if (title_at == std::string_view::npos) return {};
    return trimmed(line.substr(0, title_at));
}

// The decimal separator of the line's average: what follows its first digits.
char averageSeparatorOf(std::string_view line) {
    const std::size_t at = line.find(average_label);
    if (at == std::string_view::npos) return '\0';
    std::size_t i = at + average_label.size();
    while (i < line.size() && isDigit(line[i])) ++i;
    return i < line.size() ? line[i] : '\0';
}

}  // namespace

std::string exerciseLine(const ExerciseTotals& record, const LocalDateTime& when,
                         const LocaleFormat& locale) {
    const std::string separator = locale.decimalSeparator();
    std::string line = locale.shortDate(when);
    if (!isMidnight(when)) {
        line += ' ';
        line += locale.longTime(when);
    }
    line += exercise_title;
    line += ", Questions: " + wholeText(record.nbquestions);
    line += ", Justes: " + wholeText(record.nbjustes);
    line += ", Fausses: " + wholeText(record.nbfausses);
    line += ", Abandons: " + wholeText(record.nbabandons);
    const double average = record.reflexion / static_cast<double>(record.nbquestions);
    line += ", Rapidité: " + averageText(average, separator) + " sec.";
    line += ", Note: " + gradeText(record.moyenne, separator);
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

std::optional<DateOrder> provenDateOrder(std::string_view line) {
    std::size_t title_at = 0;
    const DateNumbers numbers = dateNumbersOf(dateTextOf(line, title_at));
    if (numbers.count < date_numbers || numbers.tooMany || yearComesFirst(numbers))
        return std::nullopt;
    const bool first_is_day = numbers.value[0] > last_month && numbers.value[1] <= last_month;
    const bool second_is_day = numbers.value[1] > last_month && numbers.value[0] <= last_month;
    if (first_is_day) return DateOrder::day_first;
    if (second_is_day) return DateOrder::month_first;
    return std::nullopt;
}

DateOrder likelyDateOrder(std::string_view line) {
    std::size_t title_at = 0;
    const std::string_view date = dateTextOf(line, title_at);
    const bool slashes = date.find('/') != std::string_view::npos;
    return slashes && averageSeparatorOf(line) == '.' ? DateOrder::month_first
                                                      : DateOrder::day_first;
}

ParsedResultsLine parseExerciseLine(std::string_view line, DateOrder order) {
    ParsedResultsLine parsed;
    line = trimmed(line);
    std::size_t title_at = 0;
    const std::string_view date_text = dateTextOf(line, title_at);
    if (title_at == std::string_view::npos) {
        parsed.error = LineError::not_an_exercise_line;
        return parsed;
    }
    ResultsLineValues& values = parsed.values;
    const DateNumbers numbers = dateNumbersOf(date_text);
    if (numbers.tooMany || numbers.count < date_numbers ||
        !readDate(numbers, order, values.when)) {
        parsed.error = LineError::bad_date;
        return parsed;
    }
    if (numbers.count != date_numbers &&
        (numbers.count != date_and_time_numbers || !readTime(numbers, values.when))) {
        parsed.error = LineError::bad_time;
        return parsed;
    }

    std::string_view rest = line.substr(title_at + title_and_first_field.size());
    if (!consumeCounter(rest, values.questions) || !consume(rest, right_label) ||
        !consumeCounter(rest, values.right) || !consume(rest, wrong_label) ||
        !consumeCounter(rest, values.wrong) || !consume(rest, given_up_label) ||
        !consumeCounter(rest, values.givenUp)) {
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
    if (*grade != no_grade_yet) values.grade = *grade;
    return parsed;
}

}  // namespace battues

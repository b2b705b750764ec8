#include "results/line_date.h"

#include <cctype>

namespace battues {

namespace {

constexpr std::size_t date_numbers = 3;
constexpr std::size_t time_without_seconds = 5;
constexpr std::size_t longest_number_digits = 9;  // fits an int
constexpr std::size_t shortest_year_digits_first = 3;  // 2024-03-05, not 05-03-24
constexpr int last_month = 12;
constexpr int last_day_of_any_month = 31;
constexpr int february = 2;
constexpr int leap_february_days = 29;
constexpr int last_hour = 23;
constexpr int last_minute = 59;
constexpr int last_second = 60;  // a leap second, as strftime may write it
constexpr int hours_on_a_clock_face = 12;
constexpr int shortest_written_year = 100;
// strptime's %y: 69 to 99 are 1969 to 1999, 00 to 68 are 2000 to 2068.
constexpr int first_two_digit_year_of_the_1900s = 69;
constexpr int nineteen_hundred = 1900;
constexpr int two_thousand = 2000;
constexpr char gap_between_separators = '|';

struct TwelveHourMarkers {
    std::string_view morning;
    std::string_view afternoon;
};

// The 12-hour markers of Debian's locales that Windows-1252 can hold (the others reach the
// file as "?"), in any case: "PM", "pm", "P.M." all read alike.
constexpr TwelveHourMarkers twelve_hour_markers[] = {
    {"AM", "PM"},       {"A.M.", "P.M."},         {"N.U.", "N.H."},      {"WD", "WB"},
    {"PD", "MD"},       {"AN", "EW"},             {"saaku", "carra"},    {"subaxnimo", "galabnimo"},
    {"asubuhi", "alasiri"}, {"soodo", "hawwaro"}, {"hengihengi", "efiafi"},
    {"biknait", "apinun"},  {"Purvahan", "Aparaahna"},
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isWordCharacter(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '.';
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void readMarker(std::string_view word, LineDate& line) {
    for (const TwelveHourMarkers& markers : twelve_hour_markers) {
        const bool morning = sameLetters(word, markers.morning);
        if (!morning && !sameLetters(word, markers.afternoon)) continue;
        (morning ? line.morning : line.afternoon) = true;
        return;
    }
}

int daysInMonth(int year, int month) {
    constexpr std::array<int, last_month> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == february && leap ? leap_february_days
                                     : days[static_cast<std::size_t>(month - 1)];
}

int fullYear(int written, std::size_t digits) {
    if (written >= shortest_written_year || digits > 2) return written;
    return written + (written >= first_two_digit_year_of_the_1900s ? nineteen_hundred
                                                                     : two_thousand);
}

}  // namespace

bool LineDate::yearFirst() const {
    return count >= date_numbers &&
           (digits[0] >= shortest_year_digits_first || numbers[0] > last_day_of_any_month);
}

std::optional<DateOrder> LineDate::provenOrder() const {
    if (!readable) return std::nullopt;
    if (yearFirst()) return DateOrder::year_first;
    if (numbers[0] > last_month && numbers[1] <= last_month) return DateOrder::day_first;
    if (numbers[1] > last_month && numbers[0] <= last_month) return DateOrder::month_first;
    return std::nullopt;
}

LineDate lineDateOf(std::string_view text) {
    LineDate line;
    bool too_many = false;
    std::size_t i = 0;
    std::size_t gap_start = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isDigit(c)) {
            std::size_t end = i;
            int value = 0;
            while (end < text.size() && isDigit(text[end]) && end - i < longest_number_digits)
                value = value * 10 + (text[end++] - '0');
            if (end < text.size() && isDigit(text[end])) too_many = true;
            // A signed number after the time is a time zone's offset (+0100).
            const bool zone_offset = line.count > date_numbers && i > 0 &&
                                     (text[i - 1] == '+' || text[i - 1] == '-');
            if (!zone_offset) {
                if (line.count == LineDate::most_numbers) {
                    too_many = true;
                } else {
                    if (line.count == 1 || line.count == 2) {
                        if (line.count == 2) line.form.separators += gap_between_separators;
                        line.form.separators.append(text.substr(gap_start, i - gap_start));
                    }
                    line.numbers[line.count] = value;
                    line.digits[line.count] = end - i;
                    ++line.count;
                }
            }
            i = end;
            gap_start = i;
        } else if (isWordCharacter(c) && c != '.') {
            std::size_t end = i;
            while (end < text.size() && isWordCharacter(text[end])) ++end;
            if (line.count >= date_numbers) readMarker(text.substr(i, end - i), line);
            i = end;
        } else {
            ++i;
        }
    }
    line.readable = !too_many && line.count >= date_numbers &&
                    (line.count == date_numbers || line.count >= time_without_seconds);
    if (line.count >= date_numbers) line.form.yearDigits = line.digits[line.yearFirst() ? 0 : 2];
    if (line.count > date_numbers)
        line.form.clock = line.morning || line.afternoon ? LineClock::twelve_hour
                                                         : LineClock::twenty_four_hour;
    return line;
}

DateTimeError readDateTime(const LineDate& line, DateOrder order, LocalDateTime& when) {
    if (!line.readable) return DateTimeError::bad_date;
    int day = 0;
    int month = 0;
    int year = 0;
    if (line.yearFirst()) {
        year = fullYear(line.numbers[0], line.digits[0]);
        month = line.numbers[1];
        day = line.numbers[2];
    } else {
        const bool day_first = order != DateOrder::month_first;
        day = line.numbers[day_first ? 0 : 1];
        month = line.numbers[day_first ? 1 : 0];
        year = fullYear(line.numbers[2], line.digits[2]);
    }
    if (month < 1 || month > last_month || day < 1 || day > daysInMonth(year, month))
        return DateTimeError::bad_date;
    when.year = year;
    when.month = month;
    when.day = day;
    when.hour = 0;
    when.minute = 0;
    when.second = 0;
    when.millisecond = 0;
    if (line.count == date_numbers) return DateTimeError::none;

    int hour = line.numbers[3];
    const int minute = line.numbers[4];
    const int second = line.count > time_without_seconds ? line.numbers[5] : 0;
    if (line.morning || line.afternoon) {
        if (hour < 1 || hour > hours_on_a_clock_face) return DateTimeError::bad_time;
        hour %= hours_on_a_clock_face;
        if (line.afternoon) hour += hours_on_a_clock_face;
    }
    if (hour > last_hour || minute > last_minute || second > last_second)
        return DateTimeError::bad_time;
    when.hour = hour;
    when.minute = minute;
    when.second = second;
    return DateTimeError::none;
}

}  // namespace battues

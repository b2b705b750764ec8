#include "results/line_date.h"

#include <cctype>

#include "results/month_names.h"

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
constexpr std::size_t longest_day_or_month_digits = 2;
constexpr std::size_t two_digit_year = 2;
constexpr std::int32_t key_year = 10000;
constexpr std::int32_t key_month = 100;

// Where the day, the month and the year stand in each order.
struct Places {
    std::size_t day;
    std::size_t month;
    std::size_t year;
};
constexpr Places placesOf(DateOrder order) {
    switch (order) {
    case DateOrder::day_first: return {0, 1, 2};
    case DateOrder::month_first: return {1, 0, 2};
    case DateOrder::year_first: return {2, 1, 0};
    }
    return {0, 1, 2};
}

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
// Letters beyond ASCII belong to words ("févr.", "Mär"): Windows-1252's letters, and in UTF-8
// the letters of Latin-1 (0xC3 and the byte after it). Other characters (a no-break space
// before "PM") stay between words.
constexpr unsigned char first_latin1_letter = 0xC0;
constexpr unsigned char latin1_times_sign = 0xD7;
constexpr unsigned char latin1_division_sign = 0xF7;
constexpr unsigned char utf8_latin1_lead = 0xC3;
constexpr unsigned char first_utf8_continuation = 0x80;
constexpr unsigned char last_utf8_continuation = 0xBF;

bool isWordCharacterAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) return std::isalpha(byte) != 0 || byte == '.';
    if (byte >= first_latin1_letter) return byte != latin1_times_sign && byte != latin1_division_sign;
    return byte >= first_utf8_continuation && byte <= last_utf8_continuation && at > 0 &&
           static_cast<unsigned char>(text[at - 1]) == utf8_latin1_lead;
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

// Adds a number (or a month name, of no digits) that starts at `at`, the gap since `gap_start`
// joining the form's separators; false when the line holds too many.
bool addNumber(LineDate& line, int value, std::size_t digits, std::string_view text,
               std::size_t gap_start, std::size_t at) {
    if (line.count == LineDate::most_numbers) return false;
    if (line.count == 1 || line.count == 2) {
        if (line.count == 2) line.form.separators += gap_between_separators;
        line.form.separators.append(text.substr(gap_start, at - gap_start));
    }
    line.numbers[line.count] = value;
    line.digits[line.count] = digits;
    ++line.count;
    return true;
}

}  // namespace

bool LineDate::yearFirst() const {
    return count >= date_numbers &&
           (digits[0] >= shortest_year_digits_first || numbers[0] > last_day_of_any_month);
}

std::int32_t LineDate::dateKeyIn(DateOrder order) const {
    if (!readable) return 0;
    if (yearFirst() && order != DateOrder::year_first) return 0;
    const Places places = placesOf(order);
    if (form.namedMonthPlace >= 0 && static_cast<std::size_t>(form.namedMonthPlace) != places.month)
        return 0;
    const std::size_t year_digits = digits[places.year];
    if (digits[places.day] == 0 || digits[places.day] > longest_day_or_month_digits ||
        digits[places.month] > longest_day_or_month_digits || year_digits == 0 ||
        (order == DateOrder::year_first && year_digits < two_digit_year))
        return 0;
    const int day = numbers[places.day];
    const int month = numbers[places.month];
    const int year = fullYear(numbers[places.year], year_digits);
    if (month < 1 || month > last_month || day < 1 || day > daysInMonth(year, month)) return 0;
    return year * key_year + month * key_month + day;
}

DateOrders LineDate::possibleOrders() const {
    DateOrders orders = 0;
    for (const DateOrder order : every_date_order)
        if (dateKeyIn(order) != 0) orders |= bitOf(order);
    return orders;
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
            if (!zone_offset) too_many |= !addNumber(line, value, end - i, text, gap_start, i);
            i = end;
            gap_start = i;
        } else if (isWordCharacterAt(text, i) && c != '.') {
            std::size_t end = i;
            while (end < text.size() && isWordCharacterAt(text, end)) ++end;
            const std::string_view word = text.substr(i, end - i);
            const int month = line.count < date_numbers && line.form.namedMonthPlace < 0
                                  ? monthOfName(word)
                                  : 0;
            if (month != 0) {
                line.form.namedMonthPlace = static_cast<int>(line.count);
                addNumber(line, month, 0, text, gap_start, i);
                gap_start = end;
            } else if (line.count >= date_numbers) {
                readMarker(word, line);
            }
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
    if (line.yearFirst()) order = DateOrder::year_first;
    const std::int32_t key = line.dateKeyIn(order);
    if (key == 0) return DateTimeError::bad_date;
    const int year = key / key_year;
    const int month = key / key_month % key_month;
    const int day = key % key_month;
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

#pragma once
// The date and time at the start of a results line, as the locale of the computer that saved it
// wrote them: the short date's three numbers (the year first, or last with two or four digits)
// with any separators, then the hours, minutes and seconds, a 12-hour marker where the locale
// has one, and words (a week day, a time zone) that are passed over. Std only.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace battues {

enum class DateOrder { day_first, month_first, year_first };

// How a line writes its time: a date alone (at midnight) does not show which clock.
enum class LineClock { none, twenty_four_hour, twelve_hour };

// What the locale that wrote a line shows besides its numbers: lines of one form come from one
// locale, or from locales that write alike.
struct DateForm {
    std::string separators;  // what stands between the date's numbers, the two gaps joined by '|'
    std::size_t yearDigits = 0;
    LineClock clock = LineClock::none;
    char decimal = 0;  // the decimal separator of the line's average or grade; 0 when both are whole

    // Whether two lines may come from the same locale: the same separators and year, and a clock
    // or a decimal separator that one of them does not show matching any.
    bool compatibleWith(const DateForm& other) const {
        return separators == other.separators && yearDigits == other.yearDigits &&
               (clock == LineClock::none || other.clock == LineClock::none ||
                clock == other.clock) &&
               (decimal == 0 || other.decimal == 0 || decimal == other.decimal);
    }
    bool operator==(const DateForm&) const = default;
};

// The numbers of a line's date and time, and what they prove.
struct LineDate {
    static constexpr std::size_t most_numbers = 6;
    std::array<int, most_numbers> numbers{};
    std::array<std::size_t, most_numbers> digits{};
    std::size_t count = 0;
    bool readable = false;  // three date numbers, then none, two or three time numbers
    bool morning = false;   // a 12-hour marker
    bool afternoon = false;
    DateForm form;

    bool yearFirst() const;
    // The order the numbers prove: the year first, or a day above 12 in the first or second
    // place; nothing when both orders give a date.
    std::optional<DateOrder> provenOrder() const;
};

// Reads the numbers and the form of a date and time text (decimal left unknown).
LineDate lineDateOf(std::string_view date_and_time);

enum class DateTimeError { none, bad_date, bad_time };

// The date and time the numbers give read in `order` (a year written first is read first
// whatever the order); a two-digit year is 1969 to 2068, as strptime reads one.
DateTimeError readDateTime(const LineDate& line, DateOrder order, LocalDateTime& when);

}  // namespace battues

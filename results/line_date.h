#pragma once
// The date and time at the start of a results line, as the locale of the computer that saved it
// wrote them: the short date's three numbers (the year first or last, with two or four digits;
// the month as a number or a name) with any separators, then the hours, minutes and seconds, a
// 12-hour marker where the locale has one, and words (a week day, a time zone) that are passed
// over. Std only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/clock.h"

namespace battues {

enum class DateOrder { day_first, month_first, year_first };
inline constexpr DateOrder every_date_order[] = {DateOrder::day_first, DateOrder::month_first,
                                                 DateOrder::year_first};

// A set of orders, one bit each.
using DateOrders = std::uint8_t;
constexpr DateOrders bitOf(DateOrder order) {
    return static_cast<DateOrders>(1u << static_cast<unsigned>(order));
}
inline constexpr DateOrders all_date_orders =
    bitOf(DateOrder::day_first) | bitOf(DateOrder::month_first) | bitOf(DateOrder::year_first);

// How a line writes its time: a date alone (at midnight) does not show which clock.
enum class LineClock { none, twenty_four_hour, twelve_hour };

// What the locale that wrote a line shows besides its numbers: lines of one form come from one
// locale, or from locales that write alike.
struct DateForm {
    std::string separators;  // what stands between the date's numbers, the two gaps joined by '|'
    std::size_t yearDigits = 0;
    int namedMonthPlace = -1;  // which of the date's three places holds a month name; -1 none
    LineClock clock = LineClock::none;
    char decimal = 0;  // the decimal separator of the line's average or grade; 0 when both are whole

    // Whether two lines may come from the same locale: the same separators and year, and a clock
    // or a decimal separator that one of them does not show matching any.
    bool compatibleWith(const DateForm& other) const {
        return separators == other.separators && yearDigits == other.yearDigits &&
               namedMonthPlace == other.namedMonthPlace &&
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
    std::array<std::size_t, most_numbers> digits{};  // 0 for a month name
    std::size_t count = 0;
    bool readable = false;  // three date numbers, then none, two or three time numbers
    bool morning = false;   // a 12-hour marker
    bool afternoon = false;
    DateForm form;

    // A first number only a year can be: three digits or more, or above 31.
    bool yearFirst() const;
    // The orders in which the numbers give a date: the year first only for a first number of
    // two digits or more, the day and the month of two digits at most, a month name only in
    // the month's place; nothing for an unreadable line.
    DateOrders possibleOrders() const;
    // The date read in `order` as yyyymmdd, to compare dates; 0 when it gives none.
    std::int32_t dateKeyIn(DateOrder order) const;
};

// Reads the numbers and the form of a date and time text (decimal left unknown).
LineDate lineDateOf(std::string_view date_and_time);

enum class DateTimeError { none, bad_date, bad_time };

// The date and time the numbers give read in `order` (a first number only a year can be is
// read first whatever the order); a two-digit year is 1969 to 2068, as strptime reads one and as
// the exercise has always read them (Windows' own window, 1930 to 2029 by default, gives the
// same years for every date from 1969 to 2029).
DateTimeError readDateTime(const LineDate& line, DateOrder order, LocalDateTime& when);

}  // namespace battues

#include "summary/class_results.h"

#include <cstdio>

namespace battues::summary {

namespace {

constexpr int seconds_per_minute = 60;
constexpr int seconds_per_hour = 3600;
// Constants of the days-from-civil algorithm (H. Hinnant), eras of 400 years.
constexpr std::int64_t days_per_era = 146097;
constexpr std::int64_t days_from_0000_03_01_to_epoch = 719468;

}  // namespace

std::string Pupil::label() const {
    if (fullName.empty() || fullName == account) return account;
    return fullName + " (" + account + ")";
}

std::string_view ClassResults::exerciseLabel(std::int32_t exercise) const {
    const std::string& name = exercises.at(static_cast<std::size_t>(exercise));
    return name.empty() ? full_exercise_label : std::string_view(name);
}

std::int64_t daysFromCivil(int year, int month, int day) {
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t day_of_era =
        year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * days_per_era + day_of_era - days_from_0000_03_01_to_epoch;
}

void civilFromDays(std::int64_t days, int& year, int& month, int& day) {
    days += days_from_0000_03_01_to_epoch;
    const std::int64_t era = (days >= 0 ? days : days - days_per_era + 1) / days_per_era;
    const std::int64_t day_of_era = days - era * days_per_era;
    const std::int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year =
        day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
    month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0));
}

LocalSeconds localSeconds(int year, int month, int day, int hour, int minute, int second) {
    return daysFromCivil(year, month, day) * seconds_per_day + hour * seconds_per_hour +
           minute * seconds_per_minute + second;
}

std::string isoDateTime(LocalSeconds when) {
    std::int64_t days = when / seconds_per_day;
    std::int64_t rest = when % seconds_per_day;
    if (rest < 0) {
        rest += seconds_per_day;
        --days;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(days, year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                  static_cast<int>(rest / seconds_per_hour),
                  static_cast<int>(rest % seconds_per_hour / seconds_per_minute),
                  static_cast<int>(rest % seconds_per_minute));
    return text;
}

}  // namespace battues::summary

#include "summary/class_page_texts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "summary/pupil_summary.h"

namespace battues::summary {

namespace {

constexpr int mark_decimals = 2;
constexpr int trend_decimals = 1;
constexpr const char* month_names[] = {"janvier", "février", "mars",      "avril",   "mai",      "juin",
                                       "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

// Fixed decimals with a decimal comma, by to_chars: no locale can change it.
std::string decimalText(double value, int decimals) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    std::string text(buffer, result.ptr);
    if (const auto point = text.find('.'); point != std::string::npos) text[point] = ',';
    return text;
}

}  // namespace

std::string pageMark(std::optional<double> mark) {
    return mark ? decimalText(*mark, mark_decimals) : std::string(page_no_mark);
}

std::string pageTrend(std::optional<double> trend) {
    if (!trend) return std::string(page_no_mark);
    if (std::abs(*trend) < steady_trend) return "→ stable";
    const std::string amount = decimalText(std::abs(*trend), trend_decimals);
    return *trend > 0 ? "↗ +" + amount : "↘ −" + amount;
}

std::string pageDate(LocalSeconds when) {
    int year = 0;
    int month = 0;
    int day = 0;
    const LocalSeconds days = when >= 0 ? when / seconds_per_day : (when - seconds_per_day + 1) / seconds_per_day;
    civilFromDays(days, year, month, day);
    char text[32];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", day, month, year);
    return text;
}

std::string pageDateTime(LocalSeconds when) {
    const LocalSeconds days = when >= 0 ? when / seconds_per_day : (when - seconds_per_day + 1) / seconds_per_day;
    const auto seconds = static_cast<int>(when - days * seconds_per_day);
    char text[16];
    std::snprintf(text, sizeof text, " %02d:%02d", seconds / 3600, seconds / 60 % 60);
    return pageDate(when) + text;
}

std::string pageMadeAt(const LocalDateTime& now) {
    const int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d", now.hour, now.minute);
    return "le " + std::to_string(now.day) + (now.day == 1 ? "er " : " ") + month_names[month - 1] + " " +
           std::to_string(now.year) + " à " + time;
}

}  // namespace battues::summary

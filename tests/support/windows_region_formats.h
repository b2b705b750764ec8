#pragma once
// The short-date and long-time formats that Windows' Region settings offer under the locales
// of the schools the exercise meets, as pictures (what the settings page stores in
// HKCU\Control Panel\International: sShortDate and sTimeFormat, from which it derives sDate,
// iDate, sTime and iTime; s1159 and s2359 are the locale's AM and PM). The lists are Windows 10
// and 11's, as Settings > Time & language > Region > Change data formats and the Control
// Panel's Region > Additional settings drop-down lists show them; a few pictures that a user
// may type in Additional settings follow, for the month names of every language here.

#include <array>
#include <string_view>
#include <vector>

namespace battues::testing {

struct RegionLocale {
    const char* name;      // Windows' locale name
    const char* decimal;   // its sDecimal
    const char* am;        // its s1159 and s2359
    const char* pm;
    std::array<const char*, 12> months;  // its abbreviated month names ("MMM"), UTF-8
    std::vector<const char*> dates;      // the short-date pictures offered
    std::vector<const char*> times;      // the long-time pictures offered
};

inline constexpr std::array<const char*, 12> english_months = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
inline constexpr std::array<const char*, 12> french_months = {
    "janv.", "févr.", "mars", "avr.", "mai", "juin",
    "juil.", "août",  "sept.", "oct.", "nov.", "déc."};
inline constexpr std::array<const char*, 12> german_months = {
    "Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};

inline const std::vector<RegionLocale> region_locales = {
    {"fr-FR", ",", "AM", "PM", french_months,
     {"dd/MM/yyyy", "dd/MM/yy", "dd.MM.yy", "dd-MM-yy", "yyyy-MM-dd"},
     {"HH:mm:ss", "H:mm:ss"}},
    {"fr-BE", ",", "AM", "PM", french_months,
     {"dd-MM-yy", "dd/MM/yy", "dd.MM.yy", "dd/MM/yyyy", "d/MM/yyyy", "yyyy-MM-dd"},
     {"HH:mm:ss", "H:mm:ss"}},
    {"fr-CA", ",", "AM", "PM", french_months,
     {"yyyy-MM-dd", "yy-MM-dd", "dd-MM-yy", "dd/MM/yy", "yy MM dd"},
     {"HH:mm:ss", "H:mm:ss", "HH' h 'mm' min 'ss' s '"}},
    {"fr-CH", ".", "AM", "PM", french_months,
     {"dd.MM.yyyy", "dd.MM.yy", "dd/MM/yyyy", "dd/MM/yy", "yyyy-MM-dd"},
     {"HH:mm:ss", "H:mm:ss"}},
    {"en-US", ".", "AM", "PM", english_months,
     {"M/d/yyyy", "M/d/yy", "MM/dd/yy", "MM/dd/yyyy", "yy/MM/dd", "yyyy-MM-dd", "dd-MMM-yy"},
     {"h:mm:ss tt", "hh:mm:ss tt", "H:mm:ss", "HH:mm:ss"}},
    {"en-GB", ".", "am", "pm", english_months,
     {"dd/MM/yyyy", "dd/MM/yy", "d/M/yy", "d.M.yy", "yyyy-MM-dd"},
     {"HH:mm:ss", "H:mm:ss", "hh:mm:ss tt", "h:mm:ss tt"}},
    {"de-DE", ",", "AM", "PM", german_months,
     {"dd.MM.yyyy", "dd.MM.yy", "d.M.yyyy", "d.M.yy", "dd-MM-yy", "yyyy-MM-dd"},
     {"HH:mm:ss", "H:mm:ss"}},
};

// Typed in Additional settings > Date: a month name in French and in German.
struct TypedPicture {
    const char* locale;
    const char* date;
    const char* time;
};
inline const std::vector<TypedPicture> typed_pictures = {
    {"fr-FR", "dd-MMM-yy", "HH:mm:ss"},
    {"fr-CA", "d MMM yyyy", "HH:mm:ss"},
    {"de-DE", "dd. MMM yy", "HH:mm:ss"},
};

inline const RegionLocale& regionLocale(const char* name) {
    for (const RegionLocale& locale : region_locales)
        if (std::string_view(locale.name) == name) return locale;
    return region_locales.front();
}

}  // namespace battues::testing

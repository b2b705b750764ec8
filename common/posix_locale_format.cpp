// The user's locale on Linux: the C library's LC_NUMERIC and LC_TIME.
#include "common/locale_format.h"

#include <langinfo.h>
#include <locale.h>

#include <ctime>

namespace battues {

namespace {

std::tm toTm(const LocalDateTime& when) {
    std::tm t{};
    t.tm_year = when.year - 1900;
    t.tm_mon = when.month - 1;
    t.tm_mday = when.day;
    t.tm_hour = when.hour;
    t.tm_min = when.minute;
    t.tm_sec = when.second;
    t.tm_isdst = -1;
    std::tm normalised = t;
    std::mktime(&normalised);  // fills in the week day, which some formats use
    t.tm_wday = normalised.tm_wday;
    t.tm_yday = normalised.tm_yday;
    return t;
}

// Formats with the LC_TIME of the named locale ("" the user's), whatever the program's global
// locale is.
std::string formatWithTime(const std::string& name, const LocalDateTime& when, nl_item format_item) {
    locale_t user =
        newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr))
        user = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string format = nl_langinfo_l(format_item, user);
    const std::tm t = toTm(when);
    char buffer[256];
    const std::size_t length = strftime_l(buffer, sizeof buffer, format.c_str(), &t, user);
    freelocale(user);
    return std::string(buffer, length);
}

}  // namespace

std::string SystemLocaleFormat::decimalSeparator() const {
    locale_t user = newlocale(LC_NUMERIC_MASK, name_.c_str(), static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return ".";
    std::string separator = nl_langinfo_l(RADIXCHAR, user);
    freelocale(user);
    return separator.empty() ? "." : separator;
}

std::string SystemLocaleFormat::shortDate(const LocalDateTime& when) const {
    return formatWithTime(name_, when, D_FMT);
}

std::string SystemLocaleFormat::longTime(const LocalDateTime& when) const {
    return formatWithTime(name_, when, T_FMT);
}

}  // namespace battues

#include "common/locale_format.h"

#include <cstdio>

namespace battues {

std::string FrenchLocaleFormat::shortDate(const LocalDateTime& when) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", when.day, when.month, when.year);
    return buffer;
}

std::string FrenchLocaleFormat::longTime(const LocalDateTime& when) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", when.hour, when.minute, when.second);
    return buffer;
}

}  // namespace battues

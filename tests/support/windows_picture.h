#pragma once
// A date or time written after a Windows format picture, the way GetDateFormatEx and
// GetTimeFormatEx write it (d, dd, M, MM, MMM, y, yy, yyyy, h, hh, H, HH, m, mm, s, ss, t, tt,
// quoted text), for the tests that run without Windows: the Windows tests check it against
// Windows' own calls picture by picture.

#include <cstdio>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "common/locale_format.h"
#include "tests/support/windows_region_formats.h"

namespace battues::testing {

inline std::string pictureNumber(int value, std::size_t run) {
    char text[16];
    std::snprintf(text, sizeof text, run >= 2 ? "%02d" : "%d", value);
    return text;
}

inline std::string writePicture(std::string_view picture, const LocalDateTime& when,
                                const RegionLocale& locale) {
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            const std::size_t end = picture.find('\'', i + 1);
            out.append(picture.substr(i + 1, end == std::string_view::npos ? end : end - i - 1));
            i = end == std::string_view::npos ? picture.size() : end + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c) ++run;
        const int hour_of_twelve = when.hour % 12 == 0 ? 12 : when.hour % 12;
        const char* marker = when.hour < 12 ? locale.am : locale.pm;
        switch (c) {
        case 'd': out += pictureNumber(when.day, run); break;
        case 'M':
            out += run >= 3 ? std::string(locale.months[static_cast<std::size_t>(when.month - 1)])
                            : pictureNumber(when.month, run);
            break;
        case 'y':
            out += run >= 3 ? std::to_string(when.year) : pictureNumber(when.year % 100, run);
            break;
        case 'h': out += pictureNumber(hour_of_twelve, run); break;
        case 'H': out += pictureNumber(when.hour, run); break;
        case 'm': out += pictureNumber(when.minute, run); break;
        case 's': out += pictureNumber(when.second, run); break;
        case 't': out += run == 1 ? std::string(marker, 1) : std::string(marker); break;
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}

// A locale's formats with the pictures a user picked in the Region settings.
class WrittenAfterPictures final : public LocaleFormat {
public:
    WrittenAfterPictures(const RegionLocale& locale, std::string date, std::string time)
        : locale_(locale), date_(std::move(date)), time_(std::move(time)) {}
    std::string decimalSeparator() const override { return locale_.decimal; }
    std::string shortDate(const LocalDateTime& when) const override {
        return writePicture(date_, when, locale_);
    }
    std::string longTime(const LocalDateTime& when) const override {
        return writePicture(time_, when, locale_);
    }

private:
    const RegionLocale& locale_;
    std::string date_;
    std::string time_;
};

}  // namespace battues::testing

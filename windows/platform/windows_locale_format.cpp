// The locale's formats from Windows' regional settings: the decimal separator, the short date
// and the long time, exactly as the system formats them, with the user's own pictures or with
// pictures given.
#include "windows/platform/windows_locale_format.h"

#include <windows.h>

#include "windows/platform/utf16.h"

namespace battues {

namespace {

// LOCALE_SDECIMAL holds at most four characters and its end.
constexpr int separator_capacity = 8;
// Longer than any date or time a locale writes.
constexpr int formatted_capacity = 128;
constexpr const char* fallback_separator = ".";

SYSTEMTIME toSystemTime(const LocalDateTime& when) {
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(when.year);
    time.wMonth = static_cast<WORD>(when.month);
    time.wDay = static_cast<WORD>(when.day);
    time.wHour = static_cast<WORD>(when.hour);
    time.wMinute = static_cast<WORD>(when.minute);
    time.wSecond = static_cast<WORD>(when.second);
    time.wMilliseconds = static_cast<WORD>(when.millisecond);
    return time;
}

std::string decimalSeparatorOf(const wchar_t* locale) {
    wchar_t separator[separator_capacity] = {};
    const int length = GetLocaleInfoEx(locale, LOCALE_SDECIMAL, separator, separator_capacity);
    if (length <= 1) return fallback_separator;
    return win32::toUtf8(std::wstring_view(separator, static_cast<std::size_t>(length - 1)));
}

// A null picture: the locale's short date.
std::string shortDateOf(const wchar_t* locale, const LocalDateTime& when,
                        const wchar_t* picture = nullptr) {
    const SYSTEMTIME time = toSystemTime(when);
    wchar_t text[formatted_capacity] = {};
    const DWORD flags = picture == nullptr ? DATE_SHORTDATE : 0;
    const int length =
        GetDateFormatEx(locale, flags, &time, picture, text, formatted_capacity, nullptr);
    if (length <= 1) return {};
    return win32::toUtf8(std::wstring_view(text, static_cast<std::size_t>(length - 1)));
}

// No flags and a null picture: the locale's long time format, seconds included.
std::string longTimeOf(const wchar_t* locale, const LocalDateTime& when,
                       const wchar_t* picture = nullptr) {
    const SYSTEMTIME time = toSystemTime(when);
    wchar_t text[formatted_capacity] = {};
    const int length = GetTimeFormatEx(locale, 0, &time, picture, text, formatted_capacity);
    if (length <= 1) return {};
    return win32::toUtf8(std::wstring_view(text, static_cast<std::size_t>(length - 1)));
}

// The locale's Windows name as UTF-16; a null name is the user's own locale, with the changes
// made in the regional settings.
class WindowsLocaleName {
public:
    explicit WindowsLocaleName(const std::string& utf8) : name_(win32::toUtf16(utf8)) {}
    const wchar_t* get() const { return name_.empty() ? LOCALE_NAME_USER_DEFAULT : name_.c_str(); }

private:
    std::wstring name_;
};

}  // namespace

std::string SystemLocaleFormat::decimalSeparator() const {
    return decimalSeparatorOf(WindowsLocaleName(name_).get());
}
std::string SystemLocaleFormat::shortDate(const LocalDateTime& when) const {
    return shortDateOf(WindowsLocaleName(name_).get(), when);
}
std::string SystemLocaleFormat::longTime(const LocalDateTime& when) const {
    return longTimeOf(WindowsLocaleName(name_).get(), when);
}

namespace win32 {

PictureLocaleFormat::PictureLocaleFormat(std::string locale, std::string date_picture,
                                         std::string time_picture)
    : locale_(toUtf16(locale)),
      date_picture_(toUtf16(date_picture)),
      time_picture_(toUtf16(time_picture)) {}

std::string PictureLocaleFormat::decimalSeparator() const {
    return decimalSeparatorOf(locale_.c_str());
}
std::string PictureLocaleFormat::shortDate(const LocalDateTime& when) const {
    return shortDateOf(locale_.c_str(), when, date_picture_.c_str());
}
std::string PictureLocaleFormat::longTime(const LocalDateTime& when) const {
    return longTimeOf(locale_.c_str(), when, time_picture_.c_str());
}

}  // namespace win32

}  // namespace battues

#pragma once
// The results line's date and time as Windows writes them under a short-date and a long-time
// picture given directly ("yy/MM/dd", "h:mm:ss tt"), the pictures the Region settings store
// in sShortDate and sTimeFormat: the same calls as the user's own formats, the locale giving its
// month names, AM and PM symbols and decimal separator.

#include <string>

#include "common/locale_format.h"

namespace battues::win32 {

class PictureLocaleFormat final : public LocaleFormat {
public:
    // `locale`: a Windows locale name ("en-US"); the pictures in UTF-8.
    PictureLocaleFormat(std::string locale, std::string date_picture, std::string time_picture);
    std::string decimalSeparator() const override;
    std::string shortDate(const LocalDateTime& when) const override;
    std::string longTime(const LocalDateTime& when) const override;

private:
    std::wstring locale_;
    std::wstring date_picture_;
    std::wstring time_picture_;
};

}  // namespace battues::win32

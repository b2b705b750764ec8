#pragma once
// A Windows locale by name ("fr-FR", "en-US"), with the formats its regional settings give:
// what tests use to check the user's formats under more than one locale. The program itself
// uses SystemLocaleFormat, the user's own settings (with the changes made in the Control Panel).

#include <string>

#include "common/locale_format.h"

namespace battues::win32 {

class NamedLocaleFormat final : public LocaleFormat {
public:
    explicit NamedLocaleFormat(std::wstring name) : name_(std::move(name)) {}
    std::string decimalSeparator() const override;
    std::string shortDate(const LocalDateTime& when) const override;
    std::string longTime(const LocalDateTime& when) const override;

private:
    std::wstring name_;
};

}  // namespace battues::win32

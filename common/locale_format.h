#pragma once
// The locale seam: the user's decimal separator, short date and long time formats.

#include <string>

#include "common/clock.h"

namespace battues {

class LocaleFormat {
public:
    virtual ~LocaleFormat() = default;
    // Decimal separator of real numbers, as UTF-8 text ("," on a French system).
    virtual std::string decimalSeparator() const = 0;
    // The date in the user's short date format, UTF-8 ("05/03/2024" in French).
    virtual std::string shortDate(const LocalDateTime& when) const = 0;
    // The time in the user's long time format, with seconds, UTF-8 ("14:07:09" in French).
    virtual std::string longTime(const LocalDateTime& when) const = 0;
};

// The user's locale, or a locale named on purpose: on Linux as the C library sees it (LC_NUMERIC
// and LC_TIME from the environment; a locale the system lacks formats as C does), on Windows as
// the regional settings give it (the user's, with the changes made in the Control Panel). One
// implementation per platform.
class SystemLocaleFormat final : public LocaleFormat {
public:
    // `name`: a locale's name ("fr_FR.UTF-8" on Linux, "fr-FR" on Windows); empty for the
    // user's own.
    explicit SystemLocaleFormat(std::string name = "") : name_(std::move(name)) {}
    std::string decimalSeparator() const override;
    std::string shortDate(const LocalDateTime& when) const override;
    std::string longTime(const LocalDateTime& when) const override;

private:
    std::string name_;
};

// A fixed French locale: comma, dd/mm/yyyy, HH:MM:SS. Used by tests and as a reference.
class FrenchLocaleFormat final : public LocaleFormat {
public:
    explicit FrenchLocaleFormat(std::string separator = ",") : separator_(std::move(separator)) {}
    std::string decimalSeparator() const override { return separator_; }
    std::string shortDate(const LocalDateTime& when) const override;
    std::string longTime(const LocalDateTime& when) const override;

private:
    std::string separator_;
};

}  // namespace battues

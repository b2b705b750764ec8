#pragma once
// The page's numbers and dates in French, whatever the computer's own language: the page is
// read on other machines and printed. Std only.

#include <optional>
#include <string>

#include "common/clock.h"
#include "summary/class_results.h"

namespace battues::summary {

// Shown where there is no mark.
inline constexpr std::string_view page_no_mark = "—";

// "12,85"; page_no_mark when there is none.
std::string pageMark(std::optional<double> mark);
// "↗ +0,8" / "→ stable" / "↘ −1,2", in marks per exercise; page_no_mark when there is none.
std::string pageTrend(std::optional<double> trend);
// "05/03/2024 14:07"
std::string pageDateTime(LocalSeconds when);
// "05/03/2024"
std::string pageDate(LocalSeconds when);
// "le 3 janvier 2027 à 01:12"
std::string pageMadeAt(const LocalDateTime& now);

}  // namespace battues::summary

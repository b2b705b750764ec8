#pragma once
// The texts the summary window shows, in French: marks, times and trends with the teacher's
// decimal separator, dates, trends.

#include <QDateTime>
#include <QString>
#include <optional>

#include "summary/class_results.h"

namespace battues::summary {

// Shown where there is no mark (a question was open at quit, or no marked exercise).
inline const QString no_mark_text = QStringLiteral("—");

// A mark to two decimals, so that a column of them aligns: 12,85, 5,00, 19,60.
QString markText(std::optional<double> mark);
// A mean mark, as a mark.
QString meanText(std::optional<double> mean);
// An average answer time to two decimals: "7,90 s".
QString secondsText(double seconds);
// "↗ +0,8" / "→ stable" / "↘ −1,2", in marks per exercise.
QString trendText(std::optional<double> trend);

// The record's date and time as a QDateTime (no time zone conversion: wall clock as written).
QDateTime dateTimeOf(LocalSeconds when);
LocalSeconds localSecondsOf(const QDateTime& when);
// 05/03/2024 14:07:09
QString dateTimeText(LocalSeconds when);

QString utf8(const std::string& text);

}  // namespace battues::summary

#pragma once
// The texts the summary window shows, in French: marks with a decimal comma, dates, trends.

#include <QDateTime>
#include <QString>
#include <optional>

#include "summary/class_results.h"

namespace battues::summary {

// Shown where there is no mark (a question was open at quit, or no marked exercise).
inline const QString no_mark_text = QStringLiteral("—");

// 12,85 — the value as the pupil's line wrote it, with a decimal comma.
QString markText(std::optional<double> mark);
// A mean mark to one decimal: 11,2.
QString meanText(std::optional<double> mean);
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

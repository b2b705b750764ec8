/*
 * Turns the summary's numbers and dates into the texts and QDateTime values the window shows.
 * Marks, times and trends share number(), which rounds them and takes the decimal separator from
 * the default locale; dates keep the fields of the wall clock.
 */
#include "summary/summary_texts.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

#include "summary/pupil_summary.h"

namespace battues::summary {

namespace {

constexpr int mark_decimals = 2;
constexpr int seconds_decimals = 2;
constexpr int trend_decimals = 1;

// The teacher's own decimal separator, as the rest of the desktop shows numbers.
QString number(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

}  // namespace

QString markText(std::optional<double> mark) {
    return mark ? number(*mark, mark_decimals) : no_mark_text;
}

QString meanText(std::optional<double> mean) { return markText(mean); }

QString secondsText(double seconds) {
    return number(seconds, seconds_decimals) + QStringLiteral(" s");
}

QString trendText(std::optional<double> trend) {
    if (!trend) return no_mark_text;
    // Tested on the unrounded value; past it the sign is written by hand before the absolute
    // value, so -1.24 gives "↘ −1,2" with a decimal comma.
    if (std::abs(*trend) < steady_trend) return QStringLiteral("→ stable");
    const QString amount = number(std::abs(*trend), trend_decimals);
    return *trend > 0 ? QStringLiteral("↗ +") + amount : QStringLiteral("↘ −") + amount;
}

QDateTime dateTimeOf(LocalSeconds when) {
    // UTC has no clock changes, so an hour that a local zone would skip or repeat is still shown
    // as written.
    return QDateTime::fromSecsSinceEpoch(when, QTimeZone::utc());
}

LocalSeconds localSecondsOf(const QDateTime& when) {
    const QDate date = when.date();
    const QTime time = when.time();
    return localSeconds(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                        time.second());
}

QString dateTimeText(LocalSeconds when) {
    return dateTimeOf(when).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

QString utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace battues::summary

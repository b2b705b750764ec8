#include "summary/summary_texts.h"

#include <QLocale>
#include <QTimeZone>
#include <cmath>

#include "summary/pupil_summary.h"

namespace battues::summary {

namespace {

constexpr int most_mark_decimals = 3;
constexpr int trend_decimals = 1;
constexpr int mean_decimals = 1;

const QLocale& french() {
    static const QLocale locale(QLocale::French, QLocale::France);
    return locale;
}

// Up to three decimals, trailing zeros dropped: 12,85, 20, 5,599.
QString shortNumber(double value) {
    QString text = french().toString(value, 'f', most_mark_decimals);
    if (text.contains(french().decimalPoint())) {
        while (text.endsWith(QLatin1Char('0'))) text.chop(1);
        if (text.endsWith(french().decimalPoint())) text.chop(french().decimalPoint().size());
    }
    return text;
}

}  // namespace

QString markText(std::optional<double> mark) { return mark ? shortNumber(*mark) : no_mark_text; }

QString meanText(std::optional<double> mean) {
    return mean ? french().toString(*mean, 'f', mean_decimals) : no_mark_text;
}

QString secondsText(double seconds) { return shortNumber(seconds) + QStringLiteral(" s"); }

QString trendText(std::optional<double> trend) {
    if (!trend) return no_mark_text;
    if (std::abs(*trend) < steady_trend) return QStringLiteral("→ stable");
    const QString amount = french().toString(std::abs(*trend), 'f', trend_decimals);
    return *trend > 0 ? QStringLiteral("↗ +") + amount : QStringLiteral("↘ −") + amount;
}

QDateTime dateTimeOf(LocalSeconds when) {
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

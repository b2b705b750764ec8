#include "summary/mark_chart.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QValueAxis>
#include <QPen>
#include <algorithm>
#include <iterator>
#include <limits>

#include "summary/summary_texts.h"

namespace battues::summary {

namespace {

constexpr double highest_mark = 20.0;
constexpr double mark_tick_interval = 5.0;  // 0, 5, 10, 15, 20
// Room beyond 0 and 20, and beyond the first and last dates, so that a point on the edge of the
// plot is drawn whole, not cut in half.
constexpr double mark_margin = 1.0;
constexpr double date_margin_of_the_span = 0.03;
constexpr int date_ticks = 6;
constexpr qreal point_size = 6.0;
constexpr qreal line_width = 2.0;
// Twelve colours told apart on screen and by most colour-blind eyes (Tableau 10, then two more);
// the chart theme's own five repeat too soon for a class.
constexpr QRgb pupil_colours[] = {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948,
                                  0xB07AA1, 0xFF9DA7, 0x9C755F, 0xBAB0AC, 0x1F77B4, 0x8C564B};
// An axis of a single instant still spans a day, so its one point is not on the edge.
constexpr LocalSeconds shortest_span = seconds_per_day;

// The axis shows its values in local time: the wall clock of the line, read as local.
QDateTime axisTime(LocalSeconds when) {
    const QDateTime written = dateTimeOf(when);
    return QDateTime(written.date(), written.time());
}

}  // namespace

MarkChart::MarkChart(QWidget* parent) : QChartView(parent) {
    setRenderHint(QPainter::Antialiasing);
    // A point drawn on the plot's edge reaches out of what the scene says changed: with the
    // default partial updates, the markers of a chart drawn before stayed on screen.
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setMinimumHeight(220);
    chart()->legend()->setAlignment(Qt::AlignRight);
    chart()->setMargins(QMargins(4, 4, 4, 4));
}

void MarkChart::showPupils(const ClassResults& results, const TableFilter& filter,
                           const std::vector<std::int32_t>& pupils) {
    QChart* chart = this->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    std::vector<std::vector<const ExerciseRecord*>> marks(results.pupils.size());
    LocalSeconds first = std::numeric_limits<LocalSeconds>::max();
    LocalSeconds last = std::numeric_limits<LocalSeconds>::min();
    for (const ExerciseRecord& record : results.records) {
        if (!record.totals.grade() || !filter.keepsDateAndExercise(record)) continue;
        if (std::find(pupils.begin(), pupils.end(), record.pupil) == pupils.end()) continue;
        marks[static_cast<std::size_t>(record.pupil)].push_back(&record);
        first = std::min(first, record.when);
        last = std::max(last, record.when);
    }

    auto* time_axis = new QDateTimeAxis;
    time_axis->setFormat(QStringLiteral("dd/MM/yyyy"));
    time_axis->setTitleText(QStringLiteral("Date"));
    time_axis->setTickCount(date_ticks);
    auto* mark_axis = new QValueAxis;
    mark_axis->setRange(-mark_margin, highest_mark + mark_margin);
    mark_axis->setTickType(QValueAxis::TicksDynamic);
    mark_axis->setTickAnchor(0);
    mark_axis->setTickInterval(mark_tick_interval);
    mark_axis->setLabelFormat(QStringLiteral("%d"));
    mark_axis->setTitleText(QStringLiteral("Note /20"));
    chart->addAxis(time_axis, Qt::AlignBottom);
    chart->addAxis(mark_axis, Qt::AlignLeft);

    for (const std::int32_t pupil : pupils) {
        std::vector<const ExerciseRecord*>& points = marks[static_cast<std::size_t>(pupil)];
        // A pupil without a mark in these dates has no line, nor a place in the legend.
        if (points.empty()) continue;
        std::stable_sort(points.begin(), points.end(),
                         [](const ExerciseRecord* a, const ExerciseRecord* b) {
                             return a->when < b->when;
                         });
        auto* series = new QLineSeries;
        series->setName(utf8(results.pupils[static_cast<std::size_t>(pupil)].label()));
        series->setPointsVisible(true);
        series->setMarkerSize(point_size);
        const QColor colour(pupil_colours[static_cast<std::size_t>(pupil) % std::size(pupil_colours)]);
        QPen pen(colour);
        pen.setWidthF(line_width);
        series->setPen(pen);
        QList<QPointF> values;
        values.reserve(static_cast<qsizetype>(points.size()));
        for (const ExerciseRecord* record : points)
            values.append(QPointF(static_cast<qreal>(axisTime(record->when).toMSecsSinceEpoch()),
                                  record->totals.moyenne));
        series->replace(values);
        chart->addSeries(series);
        series->attachAxis(time_axis);
        series->attachAxis(mark_axis);
    }

    if (first > last) {
        chart->setTitle(pupils.empty()
                            ? QStringLiteral("Choisissez des élèves dans le bilan pour voir leurs notes")
                            : QStringLiteral("Aucune note sur ces dates"));
        const LocalSeconds now = localSecondsOf(QDateTime::currentDateTime());
        first = now - shortest_span;
        last = now;
    } else {
        chart->setTitle(QString());
        if (last - first < shortest_span) {
            first -= shortest_span / 2;
            last += shortest_span / 2;
        }
        const auto margin = static_cast<LocalSeconds>(
            static_cast<double>(last - first) * date_margin_of_the_span);
        first -= margin;
        last += margin;
    }
    time_axis->setRange(axisTime(first), axisTime(last));
}

}  // namespace battues::summary

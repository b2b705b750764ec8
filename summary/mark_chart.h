#pragma once
// The chart of the mark over time, one line per selected pupil (exercises without a mark left
// out).

#include <QChartView>
#include <vector>

#include "summary/class_results.h"
#include "summary/exercise_table.h"

namespace battues::summary {

class MarkChart final : public QChartView {
    Q_OBJECT
public:
    explicit MarkChart(QWidget* parent = nullptr);

    // Draws the marks of `pupils` within the filter's dates, a line for each one who has marks
    // there. GUI thread.
    void showPupils(const ClassResults& results, const TableFilter& filter,
                    const std::vector<std::int32_t>& pupils);
};

}  // namespace battues::summary

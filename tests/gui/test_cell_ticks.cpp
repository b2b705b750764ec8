// The ticks of the board's drawings, which the beat lights of a replay follow: one per note the
// rhythm player plays in a cycle, in playing order, each on a black stroke of the committed
// picture and inside its own card; the five-beat pairs give the left bar to the first group.
#include <QImage>
#include <QObject>
#include <QTest>

#include <utility>
#include <vector>

#include "board/board_geometry.h"
#include "board/cell_drawing.h"
#include "rhythm/metre_catalogue.h"

namespace {

// (group, note in group) of every note of one cycle of a pattern string, in playing order.
std::vector<std::pair<int, int>> notesOfOneCycle(const std::string& pattern) {
    std::vector<std::pair<int, int>> notes;
    for (std::size_t group = 0; group < pattern.size() / 2; ++group) {
        for (int k = 0; k < pattern[2 * group] - '0'; ++k) notes.emplace_back(static_cast<int>(group), k);
    }
    return notes;
}

// Whether a black pixel lies within one pixel of the point (the tick bar is 2 px wide).
bool nearBlack(const QImage& picture, QPointF at) {
    const int cx = qRound(at.x());
    const int cy = qRound(at.y());
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (picture.valid(x, y) && qGray(picture.pixel(x, y)) < 128) return true;
    return false;
}

}  // namespace

class CellTicksTest : public QObject {
    Q_OBJECT

private slots:
    void ticksStandForTheNotesOfOneCycle_data() {
        QTest::addColumn<int>("metre");
        for (int m = 1; m <= battues::metre_count; ++m) QTest::newRow(qPrintable(QString::number(m))) << m;
    }
    void ticksStandForTheNotesOfOneCycle() {
        QFETCH(int, metre);
        const QImage picture = QImage(QStringLiteral(BOARD_PICTURE_PATH)).convertToFormat(QImage::Format_RGB32);
        QVERIFY(!picture.isNull());
        const battues::board::CellDrawing drawing = battues::board::cellDrawing(metre);
        const auto notes = notesOfOneCycle(battues::metreEntry(metre).pattern);
        QCOMPARE(drawing.ticks.size(), notes.size());
        const battues::board::CellFrame frame = battues::board::cellFrame(metre);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const auto& tick = drawing.ticks[i];
            QCOMPARE(std::make_pair(tick.group, tick.note), notes[i]);
            const QPointF at = battues::board::cellToPicture(metre, tick.at);
            QVERIFY2(at.x() > frame.left && at.x() < frame.right && at.y() > frame.top &&
                         at.y() < frame.bottom,
                     qPrintable(QString("tick %1 outside its card").arg(i)));
            QVERIFY2(nearBlack(picture, at), qPrintable(QString("tick %1 on white").arg(i)));
            QCOMPARE(battues::board::tickForNote(drawing, tick.group, tick.note)->at, tick.at);
        }
        if (battues::board::isPairedMetre(metre)) {
            const int plus_x = drawing.plus_centre->x();
            for (const auto& tick : drawing.ticks)
                QVERIFY(tick.group == 0 ? tick.at.x() < plus_x : tick.at.x() > plus_x);
        }
        QVERIFY(!battues::board::tickForNote(drawing, 0, 12));
    }
};

QTEST_MAIN(CellTicksTest)
#include "test_cell_ticks.moc"

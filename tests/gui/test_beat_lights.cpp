// The beat lights as the pupil sees them: a replay of a closed question lights each note's
// tick on the highlighted drawing when the note is heard (virtual time, recording port with
// the real port's latency); an open question shows nothing; a stop takes the light away.
#include <QtTest>

#include <optional>

#include "tests/gui/window_fixture.h"

using battues::BeatMark;
using battues::testing::VirtualClock;
using battues::testing::WindowFixture;

namespace {

constexpr std::chrono::milliseconds latency{50};
const QColor orange = battues::beat_light::colour;

// Every change of what the light layer shows, with the virtual time it was painted at.
class LightLog : public QObject {
public:
    struct Change {
        std::int64_t at_ms;
        std::optional<BeatMark> mark;
    };
    explicit LightLog(WindowFixture& f) : f_(f) { f.form.beatLights().layer().installEventFilter(this); }
    std::vector<Change> changes;
    std::function<void(std::size_t count)> onChange;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        const auto& mark = f_.form.beatLights().layer().mark();
        if (changes.empty() ? mark.has_value() : changes.back().mark != mark) {
            changes.push_back({f_.clock.now(), mark});
            if (onChange) onChange(changes.size());
        }
        return false;
    }

private:
    WindowFixture& f_;
};

// Asks metre m and gives it up at once: the question is closed, its cell highlighted.
void closeQuestionOf(WindowFixture& f, int m) {
    f.nextQuestionIs(m);
    f.clickAt(f.clock.now() + 10, f.form.BitBtn3);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QVERIFY(!f.record().attente);
    QVERIFY(f.form.Shape1->isVisible());
}

// Lets virtual time run as the event loop would, a millisecond at a time, so that steps due
// after a playback run at their own time.
void runFor(WindowFixture& f, int ms) {
    for (int i = 0; i < ms; ++i) f.clock.sleep(1);
}

QImage shotOf(WindowFixture& f) { return f.form.grab().toImage().convertToFormat(QImage::Format_RGB32); }

double radiusFor(int pitch) {
    return pitch == 84 ? battues::beat_light::cycle_radius
           : pitch == 72 ? battues::beat_light::group_radius
                         : battues::beat_light::plain_radius;
}

// Whether the board picture is black within a pixel of a point of it (a stroke or a tick).
bool onTheDrawing(QPointF in_picture) {
    static const QImage board = QImage(":/board.png").convertToFormat(QImage::Format_RGB32);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (qGray(board.pixel(qRound(in_picture.x()) + dx, qRound(in_picture.y()) + dy)) < 128)
                return true;
    return false;
}

}  // namespace

class BeatLightsTest : public QObject {
    Q_OBJECT

private slots:
    void replayOfAClosedQuestionLightsEachNoteWhenHeard_data();
    void replayOfAClosedQuestionLightsEachNoteWhenHeard();
    void loneTickBlinksAtEveryClick();
    void openQuestionShowsNoLight();
    void stopHalfwayRemovesTheLight_data();
    void stopHalfwayRemovesTheLight();
};

void BeatLightsTest::replayOfAClosedQuestionLightsEachNoteWhenHeard_data() {
    QTest::addColumn<int>("metre");
    QTest::addColumn<int>("notes_per_cycle");
    QTest::addColumn<int>("closing_beat_units");  // units of the first group's notes
    QTest::newRow("8: 3+3+2, one note per stroke") << 8 << 3 << 3;
    QTest::newRow("16: 2+3, two bars") << 16 << 5 << 1;
}

void BeatLightsTest::replayOfAClosedQuestionLightsEachNoteWhenHeard() {
    QFETCH(int, metre);
    QFETCH(int, notes_per_cycle);
    QFETCH(int, closing_beat_units);
    WindowFixture f;
    f.port.setLatency(latency);
    closeQuestionOf(f, metre);
    f.clock.sleep(1000);  // the give-up signal is over
    const QImage closed = shotOf(f);
    LightLog log(f);
    std::optional<QImage> during;
    log.onChange = [&](std::size_t count) {
        if (count == 2) f.clock.at(f.clock.now(), [&] { during = shotOf(f); });
    };
    f.port.clear();
    QTest::mouseClick(f.form.BitBtn4, Qt::LeftButton);
    const auto times = f.port.noteOnTimes();
    const auto pitches = f.port.noteOns();
    const std::size_t notes = 7 * static_cast<std::size_t>(notes_per_cycle) + 1;
    QCOMPARE(times.size(), notes);
    // The closing note's light and its end come after the playback has returned.
    QCOMPARE(log.changes.size(), notes - 1);
    const int unit = f.form.Label1->text().toInt();
    runFor(f, unit * closing_beat_units + 100);
    QCOMPARE(log.changes.size(), notes + 1);

    const QRect highlight = f.form.Shape1->geometry();
    const QPoint layer = f.form.beatLights().layer().pos();
    for (std::size_t i = 0; i < notes; ++i) {
        const auto& change = log.changes[i];
        QCOMPARE(change.at_ms, times[i] + latency.count());
        QVERIFY(change.mark.has_value());
        QCOMPARE(change.mark->radius, radiusFor(pitches[i]));
        QVERIFY(highlight.contains((change.mark->centre + layer).toPoint()));
        QVERIFY2(onTheDrawing(change.mark->centre), qPrintable(QString("light %1").arg(i)));
        // Each cycle lights the same ticks in the same order.
        if (i >= static_cast<std::size_t>(notes_per_cycle))
            QCOMPARE(change.mark->centre, log.changes[i - notes_per_cycle].mark->centre);
    }
    QCOMPARE(log.changes.back().at_ms, times.back() + latency.count() + unit * closing_beat_units);
    QVERIFY(!log.changes.back().mark.has_value());

    // Where the conductor's hand is: down, then out, then back up to where the down-stroke
    // began (for 16, the left bar for the first group, then the right bar).
    std::vector<QPointF> at;
    for (int i = 0; i < notes_per_cycle; ++i) at.push_back(log.changes[i].mark->centre);
    if (metre == 8) {
        QVERIFY(at[1].x() > at[0].x());
        QCOMPARE(at[2].x(), at[0].x());
        QVERIFY(at[2].y() < at[1].y() && at[1].y() < at[0].y());
    } else {
        QCOMPARE(at[1].x(), at[0].x());
        QVERIFY(at[1].y() < at[0].y());
        for (int i = 2; i < 5; ++i) QVERIFY(at[i].x() > at[0].x() + 20);
        QCOMPARE(at[4].x(), at[2].x());
        QVERIFY(at[3].x() > at[2].x());
        QVERIFY(at[4].y() < at[3].y() && at[3].y() < at[2].y());
    }

    // On screen during the replay: one orange disc and nothing else changed.
    QVERIFY(during.has_value());
    const BeatMark second = *log.changes[1].mark;
    const QPointF centre = second.centre + layer;
    QCOMPARE(during->pixelColor(centre.toPoint()), orange);
    for (int y = 0; y < closed.height(); ++y) {
        for (int x = 0; x < closed.width(); ++x) {
            if (during->pixel(x, y) == closed.pixel(x, y)) continue;
            QVERIFY2(std::hypot(x + 0.5 - centre.x(), y + 0.5 - centre.y()) <= second.radius + 1.5,
                     qPrintable(QString("pixel %1,%2 changed").arg(x).arg(y)));
        }
    }
    // After the closing note the cell is exactly as it was.
    QCOMPARE(shotOf(f), closed);
}

void BeatLightsTest::loneTickBlinksAtEveryClick() {
    // Metre 1 has one tick: a light that stayed on would not show the clicks.
    WindowFixture f;
    f.port.setLatency(latency);
    closeQuestionOf(f, 1);
    LightLog log(f);
    f.port.clear();
    QTest::mouseClick(f.form.BitBtn4, Qt::LeftButton);
    const int unit = f.form.Label1->text().toInt();
    runFor(f, unit + 100);
    const auto times = f.port.noteOnTimes();
    QCOMPARE(times.size(), 8u);
    QCOMPARE(log.changes.size(), 16u);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto& on = log.changes[2 * i];
        const auto& off = log.changes[2 * i + 1];
        QCOMPARE(on.at_ms, times[i] + latency.count());
        QCOMPARE(on.mark->radius, battues::beat_light::cycle_radius);
        QVERIFY(!off.mark.has_value());
        // Out halfway to the next note's sending; the closing light lasts its beat.
        const std::int64_t out = i < 7 ? on.at_ms + (times[i + 1] - on.at_ms) / 2 : on.at_ms + unit;
        QCOMPARE(off.at_ms, out);
    }
}

void BeatLightsTest::openQuestionShowsNoLight() {
    WindowFixture f;
    f.port.setLatency(latency);
    closeQuestionOf(f, 8);
    LightLog log(f);
    // The next question, replayed while it is open, then answered wrong during the replay.
    f.nextQuestionIs(16);
    f.clickAt(f.clock.now() + 2000, f.form.BitBtn4);
    f.pressCellAt(f.clock.now() + 5000, 1);
    QTest::mouseClick(f.form.BitBtn1, Qt::LeftButton);
    QVERIFY(f.record().attente);
    QCOMPARE(f.record().nbfausses, 1);
    f.clock.sleep(5000);
    QVERIFY(f.port.noteOns().size() > 10);
    QCOMPARE(log.changes.size(), 0u);
    QVERIFY(!f.form.beatLights().layer().mark().has_value());
}

void BeatLightsTest::stopHalfwayRemovesTheLight_data() {
    QTest::addColumn<bool>("new_question");
    QTest::newRow("board press") << false;
    QTest::newRow("question button") << true;
}

void BeatLightsTest::stopHalfwayRemovesTheLight() {
    QFETCH(bool, new_question);
    WindowFixture f;
    f.port.setLatency(latency);
    closeQuestionOf(f, 16);
    LightLog log(f);
    std::int64_t stopped_at = -1;
    log.onChange = [&](std::size_t count) {
        if (count != 6) return;
        if (new_question) WindowFixture::postClick(f.form.BitBtn1, f.form.BitBtn1->rect().center());
        else WindowFixture::postClick(f.form.Image1, WindowFixture::cellCentre(1));
        stopped_at = f.clock.now();
    };
    f.nextQuestionIs(3);
    f.port.clear();
    QTest::mouseClick(f.form.BitBtn4, Qt::LeftButton);
    const auto times = f.port.noteOnTimes();
    runFor(f, 3000);
    QVERIFY(stopped_at >= 0);
    QCOMPARE(f.record().nbquestions, new_question ? 2 : 1);
    QCOMPARE(log.changes.size(), 7u);
    QVERIFY(!log.changes.back().mark.has_value());
    // Taken away when the press is handled, right after the next note, before it is heard.
    QCOMPARE(log.changes.back().at_ms, times[6] + 40);
    QVERIFY(!f.form.beatLights().layer().mark().has_value());
}

QTEST_MAIN(BeatLightsTest)
#include "test_beat_lights.moc"

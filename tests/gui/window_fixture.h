#pragma once
// The real main window over a recording MIDI port and virtual time, for window tests.

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "common/locale_format.h"
#include "tests/support/board_cells.h"
#include "tests/support/recording_port.h"
#include "tests/support/virtual_clock.h"

namespace battues::testing {

struct WindowFixture {
    // By default a results folder that no one, root included, can make: a save fails.
    explicit WindowFixture(std::filesystem::path results = "/proc/battues-unwritable/Résultats.txt")
        : clock(36'000'000, 1), form(midi, clock, locale, std::move(results)) {
        form.setErrorPresenter([this](const QString& text) { errors << text; });
        // The lights after a playback wait in virtual time too.
        form.beatLights().setDeferred([this](TimelinePoint due, std::function<void()> step) {
            clock.at(VirtualClock::toMs(due), std::move(step));
        });
        form.showCentred();
        port.clear();
    }

    // Posts a press and its release at `at` (coordinates of `widget`), to be handled at the
    // next message processing, as a real press made while the thread is busy.
    static void postClick(QWidget* widget, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        const QPointF local(at);
        const QPointF global(widget->mapToGlobal(at));
        QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, local, global,
                                                            button, button, Qt::NoModifier));
        QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, local,
                                                            global, button, Qt::NoButton,
                                                            Qt::NoModifier));
    }
    // The middle of metre m's cell in picture coordinates.
    static QPoint cellCentre(int m) { return {cellCentreX(m), cellCentreY(m)}; }

    // At virtual time `at_ms`, a press on metre m's cell is made.
    void pressCellAt(std::int64_t at_ms, int m) {
        clock.at(at_ms, [this, m] { postClick(form.Image1, cellCentre(m)); });
    }
    void clickAt(std::int64_t at_ms, QWidget* button) {
        clock.at(at_ms, [button] { postClick(button, button->rect().center()); });
    }
    void nextQuestionIs(int m) {
        auto& r = form.exercise().record();
        r.ordre[static_cast<std::size_t>(r.rang)] = m;
    }
    ScoreRecord& record() { return form.exercise().record(); }

    VirtualClock clock;
    RecordingPort port;
    TMidi midi{port, clock, nullptr};
    FrenchLocaleFormat locale;
    TForm1 form;
    QStringList errors;
};

}  // namespace battues::testing

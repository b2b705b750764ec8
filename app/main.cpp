// Start-up and shutdown order: the MIDI output first (so that its "no instrument" box comes
// before any window), then the window and its exercise, then the message loop; at the end the
// window is destroyed and the MIDI output is silenced and closed last.
#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <iostream>

#include "app/exit_signals.h"
#include "app/main_window.h"
#include "app/program_end.h"
#include "app/screen_reader_queries.h"
#include "common/locale_format.h"
#include "common/qt_french_texts.h"
#include "common/system_clock.h"
#include "sound/fluidsynth_port.h"
#include "midi/tmidi.h"
#include "results/results_file.h"

namespace {

// A plain modal box with one OK button and no icon, shown before any window.
void showNoDeviceBox(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(battues::window_title),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
    // Qt needs its application object before it can show the no-device box.
    QApplication application(argc, argv);
    QApplication::setApplicationName("battues");
    QApplication::setApplicationDisplayName(QString::fromUtf8(battues::window_title));
    QGuiApplication::setDesktopFileName("io.github.battues.battues");
    QApplication::setWindowIcon(QIcon(":/icon.png"));
    battues::loadQtFrenchTexts(application);

    battues::SystemClock clock;
    // Often enough that a screen reader, which asks a dozen questions for one focus move,
    // keeps up with the keys while a metre plays.
    constexpr std::chrono::milliseconds screen_reader_answer_period{1};
    clock.runWhileWaiting(battues::answerScreenReaderQueries, screen_reader_answer_period);
    battues::FluidSynthPort port;
    battues::TMidi midi(port, clock, showNoDeviceBox);
    const battues::SystemLocaleFormat locale;
    int status = battues::exit_line_safe;
    {
        battues::TForm1 form(midi, clock, locale, battues::defaultResultsFile());
        form.showCentred();
        // A logout, a shutdown, a terminal's Ctrl+C or its end, the session manager: each saves.
        battues::ProgramEnd program_end(form, std::cerr);
        const battues::ExitSignals exit_signals([&program_end](int signal) {
            program_end.endNow(std::string("on ") + battues::exitSignalName(signal));
        });
        QObject::connect(&application, &QGuiApplication::commitDataRequest, &form,
                         [&program_end](QSessionManager&) { program_end.endNow("at the session's end"); },
                         Qt::DirectConnection);
        // The stream is made and left paused meanwhile, on the port's own thread: the first
        // question then starts it as fast as one after a silence.
        port.prepareOutput();
        QApplication::exec();
        status = program_end.exitStatus();
    }
    midi.ferme();
    return status;
}

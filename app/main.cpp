// Start-up and shutdown order: the exercise file named on the command line, if any, is read
// first (a file that cannot be used is told and ends the program before anything else: the
// pupil who opened it learns at once what is wrong with the file, not that the computer has no
// instrument); then the MIDI output (so that its "no instrument" box comes before any window),
// then the exercise and its window, then the message loop; at the end the window is destroyed
// and the MIDI output is silenced and closed last.
#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <filesystem>
#include <iostream>
#include <memory>
#include <vector>

#include "app/exit_signals.h"
#include "app/main_window.h"
#include "app/program_end.h"
#include "app/screen_reader_queries.h"
#include "common/locale_format.h"
#include "common/qt_french_texts.h"
#include "common/system_clock.h"
#include "exercise/exercise_choice.h"
#include "exercise/exercise_setup.h"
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

// An error box, shown before any window.
void showUnusableExerciseBox(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, QString::fromUtf8(battues::window_title),
                    QString::fromStdString(text), QMessageBox::Ok);
    box.exec();
}

// The file names left on the command line once Qt has taken its own options, as the system
// gave them (bytes, whatever their encoding).
std::vector<std::filesystem::path> fileArguments(int argc, char* argv[]) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) files.emplace_back(argv[i]);
    return files;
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

    battues::ExerciseChoice choice = battues::chooseExercise(fileArguments(argc, argv));
    if (!choice.ok()) {
        std::cerr << "battues: " << choice.error << '\n';  // for a teacher who tries it in a terminal
        showUnusableExerciseBox(choice.error);
        return battues::unusable_exercise_exit_status;
    }

    battues::SystemClock clock;
    // Often enough that a screen reader, which asks a dozen questions for one focus move,
    // keeps up with the keys while a metre plays, and an arrow moves the frame at once.
    constexpr std::chrono::milliseconds screen_reader_answer_period{1};
    clock.runWhileWaiting(battues::answerScreenReaderQueries, screen_reader_answer_period);
    battues::FluidSynthPort port;
    battues::TMidi midi(port, clock, showNoDeviceBox);
    const battues::SystemLocaleFormat locale;
    int status = battues::exit_line_safe;
    {
        const std::unique_ptr<battues::ExerciseSession> session = battues::startExercise(
            {std::move(choice.settings), midi, clock, locale, battues::defaultResultsFile()});
        battues::TForm1 form(*session);
        // While a metre's note sounds, the window takes its keys as well (arrows at once).
        clock.runWhileWaiting(
            [&form] {
                battues::answerScreenReaderQueries();
                return form.takeInputDuringWait();
            },
            screen_reader_answer_period);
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
        clock.runWhileWaiting(battues::answerScreenReaderQueries, screen_reader_answer_period);
    }
    midi.ferme();
    return status;
}

// battues-bilan: the teachers' summary of the pupils' results files. With --csv it writes the
// table and creates no window (no display needed); otherwise it opens the window.

#include <QApplication>
#include <QIcon>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "common/qt_french_texts.h"
#include "summary/command_line.h"
#include "summary/printable_text.h"
#include "summary/summary_window.h"

namespace {

// Qt's own warnings may quote a path from a pupil's folder: they reach the terminal as safely as
// the program's own messages.
void printQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    std::cerr << battues::summary::printableText(message.toStdString()) << '\n';
    if (type == QtFatalMsg) std::abort();
}

}  // namespace

int main(int argc, char* argv[]) {
    using namespace battues::summary;
    // A reader of the CSV that goes away (a pipe's, a FIFO's) makes the write fail with EPIPE,
    // which is reported, rather than end the program unannounced.
    ::signal(SIGPIPE, SIG_IGN);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = parseCommandLine(arguments);
    if (const std::optional<ExitCode> done = runWithoutWindow(line, std::cout, std::cerr, BATTUES_VERSION))
        return static_cast<int>(*done);

    qInstallMessageHandler(printQtMessage);
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("battues-bilan"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.battues.bilan"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("battues")));
    battues::loadQtFrenchTexts(application);
    SummaryWindow window(line.sources, line.sourcesGiven);
    window.show();
    return QApplication::exec();
}

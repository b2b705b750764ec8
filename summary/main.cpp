// battues-bilan: the teachers' summary of the pupils' results files. With --csv it writes the
// table and creates no window (no display needed); otherwise it opens the window.

#include <QApplication>
#include <QIcon>
#include <iostream>

#include "summary/command_line.h"
#include "summary/summary_window.h"

int main(int argc, char* argv[]) {
    using namespace battues::summary;
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const CommandLine line = parseCommandLine(arguments);
    if (!line.error.empty()) {
        std::cerr << "battues-bilan: " << line.error << "\n" << usageText();
        return static_cast<int>(ExitCode::usage);
    }
    if (line.help) {
        std::cout << usageText();
        return static_cast<int>(ExitCode::success);
    }
    if (line.version) {
        std::cout << "battues-bilan " << BATTUES_VERSION << "\n";
        return static_cast<int>(ExitCode::success);
    }
    if (line.csvFile) return static_cast<int>(exportCsv(line, std::cerr));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("battues-bilan"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.battues.bilan"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("battues")));
    const bool sources_given =
        std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& a) { return !a.empty() && a[0] != '-'; });
    SummaryWindow window(line.sources, sources_given);
    window.show();
    return QApplication::exec();
}

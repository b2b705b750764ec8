// battues-bilan.exe: the teachers' summary on Windows, as a console program. It is the CSV
// export of battues-bilan --csv and the class's page of --html: Qt, which draws the summary's
// window on Linux, is not there for Windows. Arguments come as UTF-16 (wmain) and are taken as UTF-8, as on Linux.
#include <windows.h>

#include <iostream>
#include <string>
#include <vector>

#include "summary/command_line.h"
#include "windows/platform/console_text.h"
#include "windows/platform/utf16.h"

namespace {

int runSummary(int argc, wchar_t** argv) {
    using namespace battues::summary;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(battues::win32::toUtf8(argv[i]));
    const CommandLine line = parseCommandLine(arguments);
    if (const std::optional<ExitCode> done = runWithoutWindow(line, std::cout, std::cerr, BATTUES_VERSION))
        return static_cast<int>(*done);
    std::cerr << "battues-bilan: sous Windows, le bilan s'écrit en CSV ou en page web : donnez --csv "
                 "FICHIER.csv ou --html FICHIER.html\n"
              << usageText();
    return static_cast<int>(ExitCode::usage);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // The messages are UTF-8: a console gets them as characters, a file or a pipe as bytes.
    const battues::win32::ConsoleStandardStreams consoles;
    return runSummary(argc, argv);
}

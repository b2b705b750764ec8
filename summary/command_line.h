#pragma once
// battues-bilan's command line: sources (files and folders, /home when none), --csv to export
// the table or --html to write the class's page, without a window.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "summary/csv_export.h"

namespace battues::summary {


enum class ExitCode { success = 0, failure = 1, usage = 2 };

struct CommandLine {
    std::vector<std::filesystem::path> sources;     // never empty once parsed
    bool sourcesGiven = false;                      // false: the default folder
    std::optional<std::filesystem::path> csvFile;   // "-" is the standard output
    std::optional<std::filesystem::path> htmlFile;  // the same
    bool decimalComma = false;                      // the CSV's French form
    bool help = false;
    bool version = false;
    std::string error;  // French; empty when the line was understood
};

// Options and sources in any order; "--" ends the options.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The --help text.
std::string usageText();

// A problem as one line for a terminal: path, line number, message, excerpt, with every control
// character made "?".
std::string problemText(const Problem& problem);

// What the program does with `line` that needs no window: a command line it does not understand
// (the error and the usage on `errors`), the help, the version, or the CSV export. Its exit
// code, or nothing when the window is to open.
std::optional<ExitCode> runWithoutWindow(const CommandLine& line, std::ostream& out,
                                         std::ostream& errors, const std::string& version);

// The export without a window: loads the sources, writes the CSV, tells on `errors` every
// problem met. Failure when a source is missing or the file cannot be written.
ExitCode exportCsv(const CommandLine& line, std::ostream& errors);

// The class's page without a window, by the same rules as the CSV's export.
ExitCode exportHtml(const CommandLine& line, std::ostream& errors);

}  // namespace battues::summary

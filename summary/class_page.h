#pragma once
// The class's results as one web page for any browser: self-contained (nothing fetched, no file
// beside it), UTF-8, in French. The class table as the summary's window shows it, sortable by its
// headers (and read fine with scripts off), each pupil's marks over time as a chart with a text
// alternative, the problems met, the folders read and when the page was made, a print layout on
// A4. Every text from a file or a folder name is escaped; the page's Content-Security-Policy lets
// only its own inline script run.
//
// Made by `battues-bilan --html` (Linux and Windows), by the summary's window, and by the
// Windows Start menu's "Bilan de la classe".

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "summary/class_results.h"

namespace battues::summary {

struct ClassPageContext {
    std::vector<std::filesystem::path> sources;  // the files and folders read, as given
    std::string madeAt;                          // when the page was made, in French words
};

// The page, in pieces to be written one after the other.
std::vector<std::string> classPagePieces(const ClassResults& results,
                                         const ClassPageContext& context);

// Writes the pieces to `file` by the CSV's rules (a plain file replaced atomically; a link, a
// FIFO or a device never replaced). An empty text, or the French reason it could not.
std::string writeClassPage(const std::filesystem::path& file,
                           const std::vector<std::string>& pieces);

struct ClassPageOutcome {
    std::string failure;            // French; empty when the page was written
    std::vector<Problem> problems;  // what the page itself shows as problems
};

// Loads `sources` and writes their page to `file`: what the command line and the Start menu's
// entry both run. Nothing is written when a source is missing.
ClassPageOutcome makeClassPage(const std::vector<std::filesystem::path>& sources,
                               const std::filesystem::path& file);

// The same, with the pieces handed to `write` (the standard output's writer, a test's), which
// returns an empty text or the French reason it could not.
ClassPageOutcome makeClassPage(const std::vector<std::filesystem::path>& sources,
                               const std::function<std::string(const std::vector<std::string>&)>& write);

}  // namespace battues::summary

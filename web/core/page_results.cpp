/*
 * Turns an exercise's line into the results file's bytes and hands them to the page.
 */
#include "web/core/page_results.h"

#include "results/file_system.h"

namespace battues::web {

namespace {
constexpr const char* line_break = "\r\n";
}  // namespace

std::string resultsFileLine(const std::string& utf8) { return resultsFileText(utf8) + line_break; }

Exercise::LineKeeper pageLineKeeper(Page& page) {
    // Holds the page by reference, so the page must outlive the keeper.
    return [&page](const std::function<std::string()>& make_line) {
        page.storeResultLine(resultsFileLine(make_line()));
    };
}

}  // namespace battues::web

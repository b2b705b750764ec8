// The class page put together: its head (the Content-Security-Policy, the style), the table, the
// charts, the problems met, the folders read, the script; and its writing.
#include "summary/class_page.h"

#include "common/os_clock.h"
#include "results/path_text.h"
#include "summary/class_loader.h"
#include "summary/class_page_parts.h"
#include "summary/class_page_texts.h"
#include "summary/csv_export.h"
#include "summary/html_text.h"

namespace battues::summary {

namespace {

const std::string source_missing_failure = "rien n'a été écrit, une source est introuvable";

// Opens the document that closingPiece ends: html and body stay open here. The
// Content-Security-Policy has to come before the style and the script it governs.
std::string headPiece(const ClassResults& results, const ClassPageContext& context) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"fr\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'sha256-";
    // The browser runs an inline script only if the SHA-256 of its exact text matches this value,
    // so it must be the hash of what classPageScript() returns; otherwise sorting and the filter
    // stop working.
    out += classPageScriptHash();
    out += "'; style-src 'unsafe-inline'; img-src data:\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Bilan de la classe</title>\n<style>";
    out += classPageStyle();
    out += "</style>\n</head>\n<body>\n<h1>Bilan de la classe</h1>\n";
    out += "<p id=\"fait\">Page faite ";
    appendHtmlText(out, context.madeAt);
    // The singular is chosen for exactly 1, so an empty class reads "0 élèves, 0 exercices."
    out += " par battues-bilan.</p>\n<p>" + std::to_string(results.pupils.size()) +
           (results.pupils.size() == 1 ? " élève, " : " élèves, ") + std::to_string(results.records.size()) +
           (results.records.size() == 1 ? " exercice." : " exercices.") + "</p>\n";
    return out;
}

// The path, message and excerpt go through appendHtmlText because they can hold characters that
// HTML would read as markup. Our own fixed words are added as they are.
void appendProblem(std::string& out, const Problem& problem) {
    out += "<li>";
    appendHtmlText(out, utf8PathText(problem.path));
    // A line number of 0 or less means the problem concerns the file or folder as a whole, and no
    // line is shown.
    if (problem.line > 0) out += ", ligne " + std::to_string(problem.line);
    out += " : ";
    appendHtmlText(out, problem.message);
    if (!problem.excerpt.empty()) {
        out += " : « <code>";
        appendHtmlText(out, problem.excerpt);
        out += "</code> »";
    }
    out += "</li>\n";
}

// Lists what went wrong, then what was read, and closes the body and html elements that headPiece
// opened.
std::string closingPiece(const ClassResults& results, const ClassPageContext& context) {
    std::string out = "<h2 id=\"problemes\">Problèmes rencontrés</h2>\n";
    if (results.problems.empty()) {
        out += "<p>Aucun problème.</p>\n";
    } else {
        if (results.damagedLines > 0)
            out += "<p>" + std::to_string(results.damagedLines) +
                   (results.damagedLines == 1 ? " ligne illisible n'est pas comptée." : " lignes illisibles ne sont pas comptées.") +
                   "</p>\n";
        out += "<ul class=\"problems\">\n";
        for (const Problem& problem : results.problems) appendProblem(out, problem);
        out += "</ul>\n";
    }
    out += "<h2 id=\"sources\">Dossiers et fichiers lus</h2>\n<ul>\n";
    for (const std::filesystem::path& source : context.sources) {
        out += "<li>";
        appendHtmlText(out, utf8PathText(source));
        out += "</li>\n";
    }
    out += "</ul>\n<details><summary>" + std::to_string(results.files.size()) +
           (results.files.size() == 1 ? " fichier de résultats lu" : " fichiers de résultats lus") +
           "</summary>\n<ul>\n";
    for (const std::filesystem::path& file : results.files) {
        out += "<li>";
        appendHtmlText(out, utf8PathText(file));
        out += "</li>\n";
    }
    // Nothing may be added between the tags and the script, not even a line break: the policy's
    // hash covers every byte between them.
    out += "</ul>\n</details>\n<script>";
    out += classPageScript();
    out += "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace

// The pieces make one valid document only in this order. The table and the charts share one
// ClassPageData, so pupils and exercises come in the same order in both; it points into `results`,
// which must stay alive during the call.
std::vector<std::string> classPagePieces(const ClassResults& results, const ClassPageContext& context) {
    const ClassPageData data = classPageData(results);
    std::vector<std::string> pieces;
    pieces.push_back(headPiece(results, context));
    std::string table = "<h2 id=\"tableau\">Tableau de la classe</h2>\n";
    appendClassTable(table, data);
    pieces.push_back(std::move(table));
    std::string charts = "<h2 id=\"notes\">Les notes de chaque élève</h2>\n";
    appendMarkCharts(charts, data);
    pieces.push_back(std::move(charts));
    pieces.push_back(closingPiece(results, context));
    return pieces;
}

std::string writeClassPage(const std::filesystem::path& file, const std::vector<std::string>& pieces) {
    // The CSV's writer: the same rules for links, FIFOs, devices and the atomic replacement.
    return writeCsvFile(file, pieces);
}

ClassPageOutcome makeClassPage(const std::vector<std::filesystem::path>& sources,
                               const std::function<std::string(const std::vector<std::string>&)>& write) {
    // A new loader for each page starts with an empty cache, so every file is read afresh.
    ClassLoader loader;
    const LoadedClass loaded = loader.load(sources);
    ClassPageOutcome outcome;
    // Copied before the check below, so the caller gets the problems even when no page is made.
    outcome.problems = loaded.results.problems;
    for (const Problem& problem : outcome.problems)
        if (problem.kind == ProblemKind::missing_source) {
            // Returning before `write` is called leaves an existing page at the destination
            // untouched.
            outcome.failure = source_missing_failure;
            return outcome;
        }
    ClassPageContext context;
    context.sources = sources;
    context.madeAt = pageMadeAt(operatingSystemLocalTime());
    outcome.failure = write(classPagePieces(loaded.results, context));
    return outcome;
}

ClassPageOutcome makeClassPage(const std::vector<std::filesystem::path>& sources,
                               const std::filesystem::path& file) {
    // The lambda converts to std::function, not to a path, so this picks the other overload
    // instead of calling itself. Capturing `file` by reference is enough because `write` is called
    // before that overload returns.
    return makeClassPage(sources, [&file](const std::vector<std::string>& pieces) {
        return writeClassPage(file, pieces);
    });
}

}  // namespace battues::summary

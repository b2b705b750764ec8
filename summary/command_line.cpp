#include "summary/command_line.h"

#include <iostream>

#include "results/path_text.h"
#include "summary/class_loader.h"
#include "summary/class_page.h"
#include "summary/csv_export.h"
#include "summary/printable_text.h"
#include "summary/system_accounts.h"

namespace battues::summary {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view program_name = "battues-bilan";
constexpr std::string_view csv_option = "--csv";
constexpr std::string_view csv_option_with_value = "--csv=";
constexpr std::string_view html_option = "--html";
constexpr std::string_view html_option_with_value = "--html=";
constexpr std::string_view standard_output_name = "-";

const std::string csv_needs_a_name = "--csv demande le nom du fichier à écrire";
const std::string html_needs_a_name = "--html demande le nom du fichier à écrire";
const std::string csv_or_html = "--csv et --html ne vont pas ensemble : un seul à la fois";
const std::string comma_for_csv_only = "--decimal-comma ne vaut que pour --csv : la page écrit ses nombres en français";

bool looksLikeAnOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options_ended || !looksLikeAnOption(argument)) {
            line.sources.push_back(pathFromUtf8(argument));
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument == "--help" || argument == "-h") {
            line.help = true;
        } else if (argument == "--version") {
            line.version = true;
        } else if (argument == csv_option) {
            // The next argument is the name, unless it is an option: "--csv --decimal-comma"
            // forgot the name. A name that begins with "-" is given as --csv=NAME or ./NAME.
            if (i + 1 == arguments.size() || looksLikeAnOption(arguments[i + 1])) {
                line.error = csv_needs_a_name;
                return line;
            }
            line.csvFile = pathFromUtf8(arguments[++i]);
        } else if (argument.starts_with(csv_option_with_value)) {
            line.csvFile = pathFromUtf8(argument.substr(csv_option_with_value.size()));
        } else if (argument == html_option) {
            if (i + 1 == arguments.size() || looksLikeAnOption(arguments[i + 1])) {
                line.error = html_needs_a_name;
                return line;
            }
            line.htmlFile = pathFromUtf8(arguments[++i]);
        } else if (argument.starts_with(html_option_with_value)) {
            line.htmlFile = pathFromUtf8(argument.substr(html_option_with_value.size()));
        } else if (argument == "--decimal-comma") {
            line.decimalComma = true;
        } else {
            line.error = "option inconnue : " + printableText(argument);
            return line;
        }
    }
    if (line.csvFile && line.csvFile->empty()) line.error = csv_needs_a_name;
    if (line.htmlFile && line.htmlFile->empty()) line.error = html_needs_a_name;
    if (line.csvFile && line.htmlFile) line.error = csv_or_html;
    else if (line.htmlFile && line.decimalComma) line.error = comma_for_csv_only;
    line.sourcesGiven = !line.sources.empty();
    if (line.sources.empty()) line.sources.push_back(defaultSummarySource());
    return line;
}

std::string usageText() {
    return "Usage : battues-bilan [--csv FICHIER.csv [--decimal-comma] | --html FICHIER.html]\n"
           "                     [--] [FICHIER|DOSSIER]...\n"
           "Bilan des résultats de « Reconnaissance auditive de battues ».\n"
           "Lit les fichiers de résultats donnés, ou cherche Solfanterra/Résultats.txt dans\n"
           "les dossiers donnés (par défaut " + utf8PathText(defaultSummarySource()) + ").\n\n"
           "  --csv FICHIER    écrit le tableau en CSV (UTF-8) sans ouvrir de fenêtre ;\n"
           "                   « - » l'écrit sur la sortie standard ; un lien est suivi, un\n"
           "                   tube ou un périphérique reçoit le CSV, seul un fichier\n"
           "                   ordinaire est remplacé (--csv=NOM pour un nom commençant par -)\n"
           "  --html FICHIER   écrit le bilan de la classe en une page web (tableau, notes de\n"
           "                   chaque élève, problèmes) sans ouvrir de fenêtre, avec les\n"
           "                   mêmes règles que --csv (--html=NOM, « - »)\n"
           "  --decimal-comma  CSV pour un tableur en français : point-virgule entre les\n"
           "                   colonnes et virgule décimale (sinon virgule et point)\n"
           "  --               la suite n'est que fichiers et dossiers\n"
           "  --help           affiche cette aide\n"
           "  --version        affiche la version\n";
}

std::string problemText(const Problem& problem) {
    std::string text = utf8PathText(problem.path);
    if (problem.line > 0) text.append(":").append(std::to_string(problem.line));
    text.append(": ").append(problem.message);
    if (!problem.excerpt.empty()) text.append(" : « ").append(problem.excerpt).append(" »");
    return printableText(text);
}

std::optional<ExitCode> runWithoutWindow(const CommandLine& line, std::ostream& out,
                                         std::ostream& errors, const std::string& version) {
    if (!line.error.empty()) {
        errors << program_name << ": " << line.error << "\n" << usageText();
        return ExitCode::usage;
    }
    if (line.help) {
        out << usageText();
        return ExitCode::success;
    }
    if (line.version) {
        out << program_name << " " << version << "\n";
        return ExitCode::success;
    }
    if (line.csvFile) return exportCsv(line, errors);
    if (line.htmlFile) return exportHtml(line, errors);
    return std::nullopt;
}

ExitCode exportCsv(const CommandLine& line, std::ostream& errors) {
    ClassLoader loader;
    const LoadedClass loaded = loader.load(line.sources);
    bool source_missing = false;
    for (const Problem& problem : loaded.results.problems) {
        errors << program_name << ": " << problemText(problem) << "\n";
        if (problem.kind == ProblemKind::missing_source) source_missing = true;
    }
    if (source_missing) {
        errors << program_name << ": rien n'a été exporté, une source est introuvable\n";
        return ExitCode::failure;
    }
    const std::vector<std::string> csv =
        csvPieces(loaded.results, rowsByPupilAndDate(loaded.results),
                  line.decimalComma ? CsvForm::french : CsvForm::standard);
    const std::string failure = *line.csvFile == standard_output_name
                                    ? writeCsvToStandardOutput(csv)
                                    : writeCsvFile(*line.csvFile, csv);
    if (!failure.empty()) {
        errors << program_name << ": " << printableText(failure) << "\n";
        return ExitCode::failure;
    }
    return ExitCode::success;
}

ExitCode exportHtml(const CommandLine& line, std::ostream& errors) {
    const bool to_standard_output = *line.htmlFile == standard_output_name;
    const ClassPageOutcome outcome =
        makeClassPage(line.sources, [&](const std::vector<std::string>& pieces) {
            return to_standard_output ? writeCsvToStandardOutput(pieces) : writeClassPage(*line.htmlFile, pieces);
        });
    for (const Problem& problem : outcome.problems)
        errors << program_name << ": " << problemText(problem) << "\n";
    if (!outcome.failure.empty()) {
        errors << program_name << ": " << printableText(outcome.failure) << "\n";
        return ExitCode::failure;
    }
    return ExitCode::success;
}

}  // namespace battues::summary

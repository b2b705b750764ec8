#include "summary/command_line.h"

#include <unistd.h>

#include <iostream>

#include "summary/class_loader.h"
#include "summary/csv_export.h"

namespace battues::summary {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view program_name = "battues-bilan";

std::string utf8Path(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && (argument == "--help" || argument == "-h")) {
            line.help = true;
        } else if (!options_ended && argument == "--version") {
            line.version = true;
        } else if (!options_ended && argument == "--csv") {
            if (i + 1 == arguments.size()) {
                line.error = "--csv demande le nom du fichier à écrire";
                return line;
            }
            line.csvFile = fs::path(arguments[++i]);
        } else if (!options_ended && argument == "--decimal-comma") {
            line.decimalComma = true;
        } else if (!options_ended && argument.rfind("--csv=", 0) == 0) {
            line.csvFile = fs::path(argument.substr(6));
        } else if (!options_ended && argument.size() > 1 && argument[0] == '-') {
            line.error = "option inconnue : " + argument;
            return line;
        } else {
            line.sources.emplace_back(argument);
        }
    }
    if (line.csvFile && line.csvFile->empty()) line.error = "--csv demande le nom du fichier à écrire";
    if (line.sources.empty()) line.sources.emplace_back(default_source);
    return line;
}

std::string usageText() {
    return "Usage : battues-bilan [--csv FICHIER.csv [--decimal-comma]] [FICHIER|DOSSIER]...\n"
           "Bilan des résultats de « Reconnaissance auditive de battues ».\n"
           "Lit les fichiers de résultats donnés, ou cherche Solfanterra/Résultats.txt dans\n"
           "les dossiers donnés (par défaut /home, un dossier personnel par élève).\n\n"
           "  --csv FICHIER    écrit le tableau en CSV (UTF-8) sans ouvrir de fenêtre ;\n"
           "                   « - » l'écrit sur la sortie standard\n"
           "  --decimal-comma  CSV pour un tableur en français : point-virgule entre les\n"
           "                   colonnes et virgule décimale (sinon virgule et point)\n"
           "  --help           affiche cette aide\n"
           "  --version        affiche la version\n";
}

ExitCode exportCsv(const CommandLine& line, std::ostream& errors) {
    ClassLoader loader;
    const LoadedClass loaded = loader.load(line.sources);
    bool source_missing = false;
    for (const Problem& problem : loaded.results.problems) {
        errors << program_name << ": " << utf8Path(problem.path);
        if (problem.line > 0) errors << ":" << problem.line;
        errors << ": " << problem.message;
        if (!problem.excerpt.empty()) errors << " : « " << problem.excerpt << " »";
        errors << "\n";
        if (problem.kind == ProblemKind::missing_source) source_missing = true;
    }
    if (source_missing) {
        errors << program_name << ": rien n'a été exporté, une source est introuvable\n";
        return ExitCode::failure;
    }
    const std::vector<std::string> csv =
        csvPieces(loaded.results, rowsByPupilAndDate(loaded.results),
                  line.decimalComma ? CsvForm::french : CsvForm::standard);
    if (*line.csvFile == "-") {
        if (writeAll(STDOUT_FILENO, csv) != 0) {
            errors << program_name << ": erreur d'écriture sur la sortie standard\n";
            return ExitCode::failure;
        }
        return ExitCode::success;
    }
    if (const std::string failure = writeCsvFile(*line.csvFile, csv); !failure.empty()) {
        errors << program_name << ": " << failure << "\n";
        return ExitCode::failure;
    }
    return ExitCode::success;
}

}  // namespace battues::summary

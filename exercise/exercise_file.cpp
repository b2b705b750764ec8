// A teacher's exercise file: its TOML text read into the exercise's settings, each fault told
// with its line, in French.
#include "exercise/exercise_file.h"

#include <toml++/toml.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "common/number_text.h"
#include "results/file_system.h"
#include "results/path_text.h"
#include "results/utf8_text.h"
#include "rhythm/metre_catalogue.h"

namespace battues {

namespace {

using enum ExerciseFileFault;

// A fault, its line (0: none) and what is wrong, as the message's last sentence.
struct Fault {
    ExerciseFileFault fault;
    int line;
    std::string detail;
};
using Check = std::optional<Fault>;

constexpr std::array<std::string_view, 4> known_keys = {"nom", "battues", "tempo", "questions"};

int lineOf(const toml::source_region& source) { return static_cast<int>(source.begin.line); }

std::string inGuillemets(std::string_view text) { return "« " + std::string(text) + " »"; }

// The line of the first byte that is not well-formed UTF-8, if any.
Check badUtf8(std::string_view bytes) {
    int line = 1;
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\n') ++line;
        const Utf8Step step = utf8StepAt(bytes, at);
        if (!step.wellFormed)
            return Fault{not_utf8, line,
                         "le texte n'est pas en UTF-8 (enregistrez le fichier en UTF-8)."};
        at += step.length;
    }
    return std::nullopt;
}

// The key that comes first in the file among those the exercise does not know.
Check unknownKey(const toml::table& table) {
    Check first;
    for (auto&& [key, value] : table) {
        if (std::find(known_keys.begin(), known_keys.end(), key.str()) != known_keys.end())
            continue;
        const int line = lineOf(key.source());
        if (!first || line < first->line)
            first = Fault{unknown_key, line,
                          inGuillemets(key.str()) +
                              " n'est pas une clé connue (nom, battues, tempo, questions)."};
    }
    return first;
}

// Whether the code point is a control character (C0, DEL or C1): a line break in the name
// would split the results line it is written in.
bool isControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

Check readName(const toml::node& node, ExerciseSettings& settings) {
    const int line = lineOf(node.source());
    const auto* text = node.as_string();
    if (text == nullptr)
        return Fault{wrong_type, line,
                     "« nom » doit être un texte entre guillemets, comme nom = \"Débutants\"."};
    const std::string name = trimmed(text->get());
    if (name.empty()) return Fault{empty_name, line, "« nom » est vide."};
    std::size_t characters = 0;
    for (std::size_t at = 0; at < name.size(); ++characters) {
        const Utf8Step step = utf8StepAt(name, at);
        if (isControl(step.code))
            return Fault{name_control_character, line,
                         "« nom » ne doit contenir ni retour à la ligne, ni tabulation, ni "
                         "autre caractère de contrôle."};
        at += step.length;
    }
    if (characters > longest_exercise_name)
        return Fault{name_too_long, line,
                     "« nom » dépasse " + wholeText(longest_exercise_name) + " caractères."};
    settings.name = name;
    return std::nullopt;
}

Check readBattues(const toml::node& node, ExerciseSettings& settings) {
    const int line = lineOf(node.source());
    const auto* list = node.as_array();
    if (list == nullptr)
        return Fault{wrong_type, line,
                     "« battues » doit être une liste de noms entre crochets, comme battues = "
                     "[\"2 temps réguliers\", \"3 temps réguliers\"]."};
    if (list->empty()) return Fault{no_battues, line, "« battues » ne nomme aucune battue."};
    for (const toml::node& element : *list) {
        const int element_line = lineOf(element.source());
        const auto* name = element.as_string();
        if (name == nullptr)
            return Fault{wrong_type, element_line,
                         "chaque battue doit être un nom du tableau entre guillemets, comme "
                         "\"2 temps réguliers\"."};
        const int battue = metreNamed(name->get());
        if (battue == 0)
            return Fault{unknown_battue, element_line,
                         inGuillemets(name->get()) + " n'est pas une battue du tableau."};
        if (settings.asks(battue))
            return Fault{repeated_battue, element_line,
                         inGuillemets(name->get()) + " est nommée deux fois."};
        settings.battues.push_back(battue);
    }
    return std::nullopt;
}

// "40, 42, 44, … 200 et 208".
std::string programMarks() {
    std::string list;
    for (std::size_t position = 1; position < tempos.size(); ++position) {
        if (position > 1) list += position + 1 == tempos.size() ? " et " : ", ";
        list += wholeText(tempos[position]);
    }
    return list;
}

Check readTempo(const toml::node& node, ExerciseSettings& settings) {
    static const std::string shape =
        "« tempo » doit être une liste de deux nombres entiers, le plus lent puis le plus "
        "rapide, comme tempo = [60, 96].";
    const auto* list = node.as_array();
    if (list == nullptr || list->size() != 2) return Fault{wrong_type, lineOf(node.source()), shape};
    std::array<int, 2> marks{};
    for (std::size_t k = 0; k < 2; ++k) {
        const toml::node& element = *list->get(k);
        const auto* mark = element.as_integer();
        if (mark == nullptr) return Fault{wrong_type, lineOf(element.source()), shape};
        if (mark->get() < slowest_mark || mark->get() > fastest_mark)
            return Fault{tempo_out_of_range, lineOf(element.source()),
                         "le tempo " + wholeText(mark->get()) + " n'est pas entre " +
                             wholeText(slowest_mark) + " et " + wholeText(fastest_mark) + "."};
        marks[k] = static_cast<int>(mark->get());
    }
    const TempoRange range{marks[0], marks[1]};
    const int line = lineOf(node.source());
    if (range.lowest > range.highest)
        return Fault{tempo_reversed, line,
                     "le premier tempo (" + wholeText(range.lowest) +
                         ") doit être le plus lent, et il dépasse le second (" +
                         wholeText(range.highest) + ")."};
    if (markPositionsWithin(range).empty())
        return Fault{tempo_without_mark, line,
                     "aucun des tempos du programme n'est entre " + wholeText(range.lowest) +
                         " et " + wholeText(range.highest) + " (ce sont " + programMarks() + ")."};
    settings.tempo = range;
    return std::nullopt;
}

Check readQuestions(const toml::node& node, ExerciseSettings& settings) {
    const int line = lineOf(node.source());
    const auto* count = node.as_integer();
    if (count == nullptr)
        return Fault{wrong_type, line, "« questions » doit être un nombre entier, comme questions = 10."};
    if (count->get() < fewest_questions || count->get() > most_questions)
        return Fault{questions_out_of_range, line,
                     "le nombre de questions doit être entre " + wholeText(fewest_questions) +
                         " et " + wholeText(most_questions) + ", et non " +
                         wholeText(count->get()) + "."};
    settings.questions = static_cast<int>(count->get());
    return std::nullopt;
}

Check readSettings(const toml::table& table, ExerciseSettings& settings) {
    if (Check fault = unknownKey(table)) return fault;
    const toml::node* name = table.get("nom");
    if (name == nullptr)
        return Fault{missing_key, 0,
                     "la clé « nom » manque : le nom de l'exercice, comme nom = \"Débutants\"."};
    if (Check fault = readName(*name, settings)) return fault;
    const toml::node* battues = table.get("battues");
    if (battues == nullptr)
        return Fault{missing_key, 0,
                     "la clé « battues » manque : les battues demandées, comme battues = "
                     "[\"2 temps réguliers\", \"3 temps réguliers\"]."};
    if (Check fault = readBattues(*battues, settings)) return fault;
    if (const toml::node* tempo = table.get("tempo"))
        if (Check fault = readTempo(*tempo, settings)) return fault;
    if (const toml::node* questions = table.get("questions"))
        if (Check fault = readQuestions(*questions, settings)) return fault;
    return std::nullopt;
}

// The reading that refuses the file, its message naming it.
ExerciseFileReading refusal(const std::string& file_name, const Fault& fault) {
    ExerciseFileReading reading;
    reading.fault = fault.fault;
    reading.line = fault.line;
    reading.message = "Le fichier d'exercice " + inGuillemets(file_name) + " ne peut être utilisé : ";
    if (fault.line > 0) reading.message += "ligne " + wholeText(fault.line) + " : ";
    reading.message += fault.detail;
    return reading;
}

// Why the file could not be read, with no line.
Fault readFailure(ReadError error) {
    switch (error) {
    case ReadError::missing: return {missing, 0, "il n'existe pas."};
    case ReadError::access_denied: return {access_denied, 0, "le droit de le lire n'est pas accordé."};
    case ReadError::is_a_directory: return {is_a_directory, 0, "c'est un dossier."};
    case ReadError::not_a_regular_file:
        return {not_a_regular_file, 0, "ce n'est pas un fichier ordinaire."};
    case ReadError::too_large:
        return {too_large, 0,
                "il dépasse " + wholeText(largest_exercise_file_bytes / 1024) +
                    " Kio, bien plus qu'un exercice n'en demande."};
    case ReadError::none:
    case ReadError::read_failed: break;
    }
    return {unreadable, 0, "il ne peut être lu."};
}

}  // namespace

ExerciseFileReading parseExerciseFile(std::string_view bytes, const std::string& file_name) {
    if (Check fault = badUtf8(bytes)) return refusal(file_name, *fault);
    toml::parse_result parsed = toml::parse(bytes, std::string_view(file_name));
    if (!parsed) {
        const toml::source_position where = parsed.error().source().begin;
        return refusal(file_name,
                       {syntax, static_cast<int>(where.line),
                        "le texte n'est pas du TOML valide à la colonne " + wholeText(where.column) +
                            " (voyez les guillemets, les virgules, les crochets, et qu'aucune "
                            "clé ne revienne deux fois)."});
    }
    ExerciseFileReading reading;
    if (Check fault = readSettings(parsed.table(), reading.settings))
        return refusal(file_name, *fault);
    return reading;
}

ExerciseFileReading readExerciseFile(const std::filesystem::path& path) {
    const std::string file_name = utf8PathText(path.filename());
    const RegularFileContent content = readRegularFile(path, largest_exercise_file_bytes);
    if (content.error != ReadError::none) return refusal(file_name, readFailure(content.error));
    return parseExerciseFile(content.bytes, file_name);
}

}  // namespace battues

#include "summary/results_reader.h"

#include "results/line_splitter.h"
#include "results/system_error_text.h"
#include "results/utf8_text.h"
#include "results/windows1252.h"
#include "summary/printable_text.h"

namespace battues::summary {

namespace {

constexpr std::size_t excerpt_characters = 80;
constexpr std::size_t longest_utf8_character = 4;
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
constexpr std::uint64_t bytes_per_megabyte = 1024 * 1024;

std::string readFailure(const RegularFileContent& content) {
    switch (content.error) {
    case ReadError::none: return {};
    case ReadError::missing: return "fichier introuvable";
    case ReadError::access_denied: return "lecture refusée (droits d'accès)";
    case ReadError::is_a_directory: return "c'est un dossier, pas un fichier";
    case ReadError::not_a_regular_file:
        return "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)";
    case ReadError::too_large:
        return "fichier trop grand pour un fichier de résultats (plus de " +
               std::to_string(largest_results_file / bytes_per_megabyte) + " Mo)";
    case ReadError::read_failed:
        return "erreur de lecture (" + systemErrorText(content.systemError) + ")";
    }
    return "erreur de lecture";
}

// The line as UTF-8 into `out`, whose buffer is kept from one line to the next: UTF-8 lines as
// they are, any other as Windows-1252.
void utf8Into(std::string_view bytes, std::string& out) {
    if (isWellFormedUtf8(bytes)) {
        out.assign(bytes);
        return;
    }
    out.clear();
    windows1252AppendUtf8(bytes, out);
}

// The start of a damaged line, safe to show.
std::string excerptOf(std::string_view bytes) {
    std::string text;
    utf8Into(bytes.substr(0, excerpt_characters * longest_utf8_character), text);
    std::size_t end = 0;
    std::size_t characters = 0;
    while (end < text.size() && characters < excerpt_characters) {
        end += utf8StepAt(text, end).length;
        ++characters;
    }
    std::string excerpt = printableText(std::string_view(text).substr(0, end));
    if (end < text.size() || bytes.size() > excerpt_characters * longest_utf8_character)
        excerpt += "…";
    return excerpt;
}

bool isBlankLine(std::string_view line) {
    for (const char c : line)
        if (c != ' ' && c != '\t') return false;
    return true;
}

void addDamaged(FileReading& reading, std::int32_t number, LineError error, bool too_long,
                std::string_view bytes) {
    ++reading.damagedCount;
    if (reading.damaged.size() < damaged_lines_listed)
        reading.damaged.push_back({number, error, too_long, excerptOf(bytes)});
}

}  // namespace

FileReading readResultsBytes(std::string_view bytes, DateOrder machine) {
    FileReading reading;
    if (bytes.substr(0, utf8_byte_order_mark.size()) == utf8_byte_order_mark)
        bytes.remove_prefix(utf8_byte_order_mark.size());

    // First pass, on the file's bytes: where the lines are, and what each shows of the locale
    // that wrote it.
    struct Candidate {
        std::int32_t number;
        std::string_view bytes;
        FileDateOrders::LineId date;
    };
    std::vector<Candidate> candidates;
    FileDateOrders orders(machine);
    std::string text;  // one line as UTF-8, its buffer reused from line to line
    LineSplitter lines(bytes);
    std::int32_t number = 0;
    for (SplitLine line; lines.next(line);) {
        ++number;
        if (line.text.size() > longest_results_line) {
            addDamaged(reading, number, LineError::not_an_exercise_line, true, line.text);
        } else if (!isBlankLine(line.text)) {
            const LineDate date = lineDateOfLine(line.text);
            candidates.push_back({number, line.text, orders.add(date)});
        }
    }

    reading.lines.reserve(candidates.size());
    for (const Candidate& candidate : candidates) {
        utf8Into(candidate.bytes, text);
        if (isResultsHeader(text)) {
            reading.hasHeader = true;
            continue;
        }
        const OrderChoice choice = orders.orderFor(candidate.date);
        ParsedResultsLine parsed = parseExerciseLine(text, choice.order);
        if (parsed.error != LineError::none) {
            addDamaged(reading, candidate.number, parsed.error, false, candidate.bytes);
            continue;
        }
        if (choice.guessed) {
            GuessedDates& guessed = reading.guessed[static_cast<std::size_t>(choice.order)];
            if (guessed.count++ == 0) guessed.firstLine = candidate.number;
        }
        reading.lines.push_back({candidate.number, parsed.values, choice.order, choice.guessed});
    }
    return reading;
}

FileReading readResultsFile(const std::filesystem::path& path, DateOrder machine,
                            std::uint64_t largest) {
    const RegularFileContent content =
        readRegularFile(path, static_cast<std::size_t>(largest));
    if (content.error != ReadError::none) {
        FileReading reading;
        reading.failure = readFailure(content);
        return reading;
    }
    FileReading reading = readResultsBytes(content.bytes, machine);
    reading.version = content.version;
    return reading;
}

}  // namespace battues::summary

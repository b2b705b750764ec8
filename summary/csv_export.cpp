#include "summary/csv_export.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <thread>

#include "results/file_system.h"
#include "results/path_text.h"
#include "results/system_error_text.h"

namespace battues::summary {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view row_end = "\r\n";
constexpr std::string_view header_names[] = {
    "Élève", "Nom complet", "Date et heure", "Exercice", "Questions", "Justes", "Fausses", "Abandons",
    "Rapidité (s)", "Note sur 20", "Fichier", "Ligne"};
constexpr std::size_t bytes_per_row = 160;
constexpr std::size_t rows_per_slice = 50000;
constexpr std::size_t most_csv_threads = 8;
// Dates from 1970 to 9999 are written by the fast path.
constexpr LocalSeconds max_fast_date = 253402300800;

// A text cell, quoted. A cell that a spreadsheet would take for a formula (=, +, -, @ first)
// gets an apostrophe in front, so that a file named "=…" cannot run anything.
std::string quotedCell(std::string_view text) {
    std::string out = "\"";
    if (!text.empty() && std::strchr("=+-@\t\r", text.front()) != nullptr) out += '\'';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

// 2024-03-05T14:07:09, written digit by digit: a million rows go through here.
void appendIsoDateTime(std::string& out, LocalSeconds when) {
    if (when < 0 || when >= max_fast_date) {
        out += isoDateTime(when);
        return;
    }
    char text[] = "0000-00-00T00:00:00";
    int year = 0;
    int month = 0;
    int day = 0;
    civilFromDays(when / seconds_per_day, year, month, day);
    const auto seconds = static_cast<int>(when % seconds_per_day);
    const auto put = [&text](int at, int value, int digits) {
        for (int i = digits - 1; i >= 0; --i, value /= 10) text[at + i] = static_cast<char>('0' + value % 10);
    };
    put(0, year, 4);
    put(5, month, 2);
    put(8, day, 2);
    put(11, seconds / 3600, 2);
    put(14, seconds / 60 % 60, 2);
    put(17, seconds % 60, 2);
    out.append(text, sizeof text - 1);
}

void appendNumber(std::string& out, double value, CsvForm form) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, result.ptr);
    if (form == CsvForm::french && text.find('.') != std::string::npos) {
        text[text.find('.')] = ',';
        out += '"';
        out += text;
        out += '"';
        return;
    }
    out += text;
}

void appendWhole(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}


// The rows [first, last) of the CSV, appended to `out`.
void appendRows(std::string& out, const ClassResults& results, const std::int32_t* first,
                const std::int32_t* last, char separator, CsvForm form,
                const std::vector<std::string>& pupil_cells,
                const std::vector<std::string>& exercise_cells,
                const std::vector<std::string>& file_cells) {
    out.reserve(static_cast<std::size_t>(last - first) * bytes_per_row);
    for (const std::int32_t* row = first; row != last; ++row) {
        const ExerciseRecord& record = results.records[static_cast<std::size_t>(*row)];
        out += pupil_cells[static_cast<std::size_t>(record.pupil)];
        out += separator;
        appendIsoDateTime(out, record.when);
        out += separator;
        out += exercise_cells[static_cast<std::size_t>(record.exercise)];
        out += separator;
        appendWhole(out, record.totals.nbquestions);
        out += separator;
        appendWhole(out, record.totals.nbjustes);
        out += separator;
        appendWhole(out, record.totals.nbfausses);
        out += separator;
        appendWhole(out, record.totals.nbabandons);
        out += separator;
        appendNumber(out, record.averageSeconds, form);
        out += separator;
        if (const std::optional<double> grade = record.totals.grade()) appendNumber(out, *grade, form);
        out += separator;
        out += file_cells[static_cast<std::size_t>(record.file)];
        out += separator;
        appendWhole(out, record.line);
        out += row_end;
    }
}

}  // namespace

std::vector<std::string> csvPieces(const ClassResults& results,
                                   const std::vector<std::int32_t>& rows, CsvForm form) {
    const char separator = form == CsvForm::french ? ';' : ',';
    std::vector<std::string> file_cells;
    file_cells.reserve(results.files.size());
    for (const auto& file : results.files) file_cells.push_back(quotedCell(utf8PathText(file)));
    std::vector<std::string> pupil_cells;
    pupil_cells.reserve(results.pupils.size());
    for (const Pupil& pupil : results.pupils)
        pupil_cells.push_back(quotedCell(pupil.account) + separator + quotedCell(pupil.fullName));
    std::vector<std::string> exercise_cells;
    exercise_cells.reserve(results.exercises.size());
    for (std::size_t i = 0; i < results.exercises.size(); ++i)
        exercise_cells.push_back(quotedCell(results.exerciseLabel(static_cast<std::int32_t>(i))));

    // A big class's rows are written in slices on a few threads, then joined.
    const std::size_t slices = std::clamp<std::size_t>(
        rows.size() / rows_per_slice, 1, std::min<std::size_t>(most_csv_threads,
                                                                std::max(1u, std::thread::hardware_concurrency())));
    std::vector<std::string> parts(slices + 1);
    std::vector<std::thread> workers;
    for (std::size_t k = 0; k < slices; ++k) {
        const std::int32_t* first = rows.data() + rows.size() * k / slices;
        const std::int32_t* last = rows.data() + rows.size() * (k + 1) / slices;
        auto write = [&, first, last, k] {
            appendRows(parts[k + 1], results, first, last, separator, form, pupil_cells, exercise_cells,
                       file_cells);
        };
        if (k + 1 == slices)
            write();
        else
            workers.emplace_back(write);
    }
    for (std::thread& worker : workers) worker.join();

    std::string& head = parts.front();
    head += byte_order_mark;
    for (const std::string_view name : header_names) {
        if (name != header_names[0]) head += separator;
        head += name;
    }
    head += row_end;
    return parts;
}

std::vector<std::int32_t> rowsByPupilAndDate(const ClassResults& results) {
    // By pupil, then date: one sort of small keys (pupil in the high bits, date below).
    struct KeyedRow {
        std::int64_t pupil;
        LocalSeconds when;
        std::int32_t row;
    };
    std::vector<KeyedRow> keyed(results.records.size());
    for (std::size_t i = 0; i < keyed.size(); ++i)
        keyed[i] = {results.records[i].pupil, results.records[i].when, static_cast<std::int32_t>(i)};
    std::stable_sort(keyed.begin(), keyed.end(), [](const KeyedRow& a, const KeyedRow& b) {
        return a.pupil != b.pupil ? a.pupil < b.pupil : a.when < b.when;
    });
    std::vector<std::int32_t> rows(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) rows[i] = keyed[i].row;
    return rows;
}

namespace {

std::vector<std::string_view> viewsOf(const std::vector<std::string>& pieces) {
    return std::vector<std::string_view>(pieces.begin(), pieces.end());
}

}  // namespace

std::string writeCsvFile(const std::filesystem::path& file, const std::vector<std::string>& pieces) {
    const WriteOutcome outcome = writeWholeFile(file, viewsOf(pieces), StreamTarget::write_into);
    const std::string name = utf8PathText(file);
    const std::string reason = outcome.systemError != 0 ? systemErrorText(outcome.systemError) : "";
    const SystemErrorKind kind = systemErrorKind(outcome.systemError);
    switch (outcome.error) {
    case WriteError::none: return {};
    case WriteError::cannot_create:
        if (kind == SystemErrorKind::pipe_without_reader) return "ne peut écrire dans " + name + " : aucun programme ne lit ce tube";
        return "ne peut créer " + name + " : " + reason;
    case WriteError::not_a_regular_file:
        if (kind == SystemErrorKind::is_a_directory) return "ne peut écrire " + name + " : c'est un dossier";
        return "ne peut écrire " + name +
               " : ce n'est ni un fichier ordinaire, ni un tube, ni un périphérique caractère";
    case WriteError::read_only: return "ne peut remplacer " + name + " : fichier en lecture seule";
    case WriteError::stopped_short: return "erreur d'écriture dans " + name + " : " + reason;
    }
    return "ne peut écrire " + name;
}

std::string writeCsvToStandardOutput(const std::vector<std::string>& pieces) {
    const WriteOutcome outcome = writeToStandardOutput(viewsOf(pieces));
    if (outcome.ok()) return {};
    return "erreur d'écriture sur la sortie standard : " + systemErrorText(outcome.systemError);
}

}  // namespace battues::summary

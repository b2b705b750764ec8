#include "summary/csv_export.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <numeric>

namespace battues::summary {

namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
constexpr std::string_view row_end = "\r\n";
constexpr std::string_view header_names[] = {
    "Élève", "Nom complet", "Date et heure", "Questions", "Justes", "Fausses", "Abandons",
    "Rapidité (s)", "Note sur 20", "Fichier", "Ligne"};
constexpr std::size_t bytes_per_row = 160;
constexpr mode_t new_file_mode = 0666;

// A text cell, quoted. A cell that a spreadsheet would take for a formula (=, +, -, @ first)
// gets an apostrophe in front, so that a file named "=…" cannot run anything.
void appendText(std::string& out, std::string_view text) {
    out += '"';
    if (!text.empty() && std::strchr("=+-@\t\r", text.front()) != nullptr) out += '\'';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// The shortest text that reads back as the same double (12.85, 7.9, 20); in the French form with
// a comma, quoted so that the comma is not taken for a separator.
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

std::string utf8Path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace

std::string csvOf(const ClassResults& results, const std::vector<std::int32_t>& rows,
                  CsvForm form) {
    const char separator = form == CsvForm::french ? ';' : ',';
    std::string out;
    out.reserve(byte_order_mark.size() + (rows.size() + 1) * bytes_per_row);
    out += byte_order_mark;
    for (const std::string_view name : header_names) {
        if (name != header_names[0]) out += separator;
        out += name;
    }
    out += row_end;
    std::vector<std::string> file_texts;
    file_texts.reserve(results.files.size());
    for (const auto& file : results.files) file_texts.push_back(utf8Path(file));
    for (const std::int32_t row : rows) {
        const ExerciseRecord& record = results.records[static_cast<std::size_t>(row)];
        const Pupil& pupil = results.pupils[static_cast<std::size_t>(record.pupil)];
        appendText(out, pupil.account);
        out += separator;
        appendText(out, pupil.fullName);
        out += separator;
        out += isoDateTime(record.when);
        out += separator;
        appendWhole(out, record.questions);
        out += separator;
        appendWhole(out, record.right);
        out += separator;
        appendWhole(out, record.wrong);
        out += separator;
        appendWhole(out, record.givenUp);
        out += separator;
        appendNumber(out, record.averageSeconds, form);
        out += separator;
        if (record.grade) appendNumber(out, *record.grade, form);
        out += separator;
        appendText(out, file_texts[static_cast<std::size_t>(record.file)]);
        out += separator;
        appendWhole(out, record.line);
        out += row_end;
    }
    return out;
}

std::string csvOfAll(const ClassResults& results, CsvForm form) {
    std::vector<std::int32_t> rows(results.records.size());
    std::iota(rows.begin(), rows.end(), 0);
    std::stable_sort(rows.begin(), rows.end(), [&](std::int32_t a, std::int32_t b) {
        const ExerciseRecord& left = results.records[static_cast<std::size_t>(a)];
        const ExerciseRecord& right = results.records[static_cast<std::size_t>(b)];
        if (left.pupil != right.pupil) return left.pupil < right.pupil;
        return left.when < right.when;
    });
    return csvOf(results, rows, form);
}

std::string writeCsvFile(const std::filesystem::path& file, const std::string& csv) {
    const std::filesystem::path temporary =
        file.parent_path() / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                          new_file_mode);
    if (fd < 0) return "ne peut créer " + utf8Path(file) + " : " + std::strerror(errno);
    std::string_view left = csv;
    while (!left.empty()) {
        const ssize_t written = ::write(fd, left.data(), left.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            const int error = written < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temporary.c_str());
            return "erreur d'écriture dans " + utf8Path(file) + " : " + std::strerror(error);
        }
        left.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::close(fd) != 0 || ::rename(temporary.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return "ne peut écrire " + utf8Path(file) + " : " + std::strerror(error);
    }
    return {};
}

}  // namespace battues::summary

#include "summary/results_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "results/file_descriptor.h"
#include "results/windows1252.h"

namespace battues::summary {

namespace {

constexpr std::size_t excerpt_characters = 80;
constexpr std::string_view utf8_byte_order_mark = "\xEF\xBB\xBF";
constexpr std::int64_t nanoseconds_per_second = 1000000000;
constexpr char first_printable = 0x20;
constexpr char delete_character = 0x7F;

FileVersion versionOf(const struct stat& info) {
    FileVersion version;
    version.device = info.st_dev;
    version.inode = info.st_ino;
    version.size = info.st_size;
    version.modifiedNanoseconds =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * nanoseconds_per_second +
        info.st_mtim.tv_nsec;
    return version;
}

std::string openFailure(int error) {
    switch (error) {
    case ENOENT: return "fichier introuvable";
    case EACCES:
    case EPERM: return "lecture refusée (droits d'accès)";
    case EISDIR: return "c'est un dossier, pas un fichier";
    default: return std::string("ne peut être ouvert (") + std::strerror(error) + ")";
    }
}

bool isAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The line as UTF-8: ASCII and UTF-8 lines as they are, any other as Windows-1252.
std::string utf8Of(std::string_view bytes) {
    if (isAscii(bytes) || isWellFormedUtf8(bytes)) return std::string(bytes);
    return windows1252ToUtf8(bytes);
}

// The same into `out`, whose buffer is kept from one line to the next.
void utf8Into(std::string_view bytes, std::string& out) {
    if (isAscii(bytes) || isWellFormedUtf8(bytes)) {
        out.assign(bytes);
        return;
    }
    out.clear();
    windows1252AppendUtf8(bytes, out);
}

// The start of a damaged line, safe to show: control bytes become "?".
std::string excerptOf(std::string_view bytes) {
    std::string text = utf8Of(bytes.substr(0, excerpt_characters * 4));
    std::string out;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size() && characters < excerpt_characters; ++characters) {
        std::size_t length = 1;
        while (i + length < text.size() &&
               (static_cast<unsigned char>(text[i + length]) & 0xC0) == 0x80)
            ++length;
        const char c = text[i];
        if (length == 1 && (c < first_printable || c == delete_character) && c >= 0)
            out += '?';
        else
            out.append(text, i, length);
        i += length;
    }
    if (characters == excerpt_characters) out += "…";
    return out;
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

FileVersion currentVersion(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileVersion{};
    return versionOf(info);
}

FileReading readResultsBytes(std::string_view bytes) {
    FileReading reading;
    if (bytes.substr(0, utf8_byte_order_mark.size()) == utf8_byte_order_mark)
        bytes.remove_prefix(utf8_byte_order_mark.size());

    // First pass on the raw bytes: where the lines are, and the date order they prove (the
    // date is ASCII in every locale that writes digits, so it needs no decoding).
    struct Candidate {
        std::int32_t number;
        std::string_view bytes;
    };
    std::vector<Candidate> candidates;
    std::optional<DateOrder> proven;
    std::string text;  // one line as UTF-8, its buffer reused from line to line
    const char* position = bytes.data();
    const char* const end = position + bytes.size();
    std::int32_t number = 0;
    while (position < end) {
        const auto* line_end = position;
        while (line_end < end && *line_end != '\r' && *line_end != '\n') ++line_end;
        const std::string_view raw(position, static_cast<std::size_t>(line_end - position));
        ++number;
        if (raw.size() > longest_results_line) {
            addDamaged(reading, number, LineError::not_an_exercise_line, true, raw);
        } else if (!isBlankLine(raw)) {
            if (!proven) proven = provenDateOrder(raw);
            candidates.push_back({number, raw});
        }
        if (line_end == end) break;
        const bool crlf = *line_end == '\r' && line_end + 1 < end && line_end[1] == '\n';
        position = line_end + (crlf ? 2 : 1);
    }

    // The locale that wrote the file is unknown: a day above 12 anywhere settles the order.
    DateOrder order = DateOrder::day_first;
    if (proven) {
        order = *proven;
    } else {
        for (const Candidate& candidate : candidates) {
            utf8Into(candidate.bytes, text);
            if (isResultsHeader(text)) continue;
            order = likelyDateOrder(text);
            break;
        }
    }
    reading.lines.reserve(candidates.size());
    for (const Candidate& candidate : candidates) {
        utf8Into(candidate.bytes, text);
        if (isResultsHeader(text)) {
            reading.hasHeader = true;
            continue;
        }
        ParsedResultsLine parsed = parseExerciseLine(text, order);
        if (parsed.error == LineError::none)
            reading.lines.push_back({candidate.number, parsed.values});
        else
            addDamaged(reading, candidate.number, parsed.error, false, candidate.bytes);
    }
    return reading;
}

FileReading readResultsFile(const std::filesystem::path& path, std::uint64_t largest) {
    FileReading reading;
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one.
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        reading.failure = openFailure(errno);
        return reading;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        reading.failure = openFailure(errno);
        return reading;
    }
    if (S_ISDIR(info.st_mode)) {
        reading.failure = openFailure(EISDIR);
        return reading;
    }
    if (!S_ISREG(info.st_mode)) {
        reading.failure = "ce n'est pas un fichier ordinaire (tube, périphérique ou socket)";
        return reading;
    }
    if (static_cast<std::uint64_t>(info.st_size) > largest) {
        reading.failure = "fichier trop grand pour un fichier de résultats (" +
                          std::to_string(info.st_size / (1024 * 1024)) + " Mo)";
        return reading;
    }
    // Never more than the size seen, so that a file growing while it is read cannot stall us.
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            reading.failure = std::string("erreur de lecture (") + std::strerror(errno) + ")";
            return reading;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    const FileVersion version = versionOf(info);
    reading = readResultsBytes(bytes);
    reading.version = version;
    return reading;
}

}  // namespace battues::summary

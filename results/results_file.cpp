#include "results/results_file.h"

#include <string_view>
#include <system_error>

#include "results/file_system.h"
#include "results/line_splitter.h"
#include "results/path_text.h"
#include "results/results_lock.h"

namespace battues {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view line_break = "\r\n";
// More than an exercise line takes, so that adding it does not copy the whole file again.
constexpr std::size_t new_line_headroom = 512;

[[noreturn]] void failCannotOpen(const fs::path& file) {
    throw ResultsFileError("Ne peut ouvrir le fichier " + utf8PathText(file) + ".");
}

[[noreturn]] void failCannotCreate(const fs::path& file) {
    throw ResultsFileError("Ne peut créer le fichier " + utf8PathText(file) + ".");
}

[[noreturn]] void failWriteStoppedShort() {
    throw ResultsFileError("Erreur d'écriture dans le flux.");
}

// Whether every line already ends with CR LF, the last one included, so that the content is
// written back as it was read, without a second copy (the usual file, which this program wrote).
bool endsEveryLineWithCrLf(std::string_view content) {
    LineSplitter lines(content);
    for (SplitLine line; lines.next(line);)
        if (line.lineBreak != line_break) return false;
    return true;
}

// The lines of `content`, each followed by CR LF.
std::string withCrLfBreaks(std::string_view content, std::size_t headroom) {
    std::string out;
    // Room for some breaks that grow to two bytes, so the buffer seldom grows.
    out.reserve(content.size() + content.size() / 32 + headroom);
    LineSplitter lines(content);
    for (SplitLine line; lines.next(line);) {
        out += line.text;
        out += line_break;
    }
    return out;
}

}  // namespace

void writeFileAtomically(const fs::path& file, const std::string& bytes) {
    const WriteOutcome outcome = writeWholeFile(file, {bytes});
    if (outcome.error == WriteError::stopped_short) failWriteStoppedShort();
    if (!outcome.ok()) failCannotCreate(file);
}

void appendResultsLine(const fs::path& file, const std::function<std::string()>& makeLine,
                       const ContentWriter& writer, const SaveLimits& limits) {
    std::error_code ignored;
    const fs::path directory = file.parent_path();
    if (!directory.empty() && !fs::is_directory(directory, ignored))
        fs::create_directory(directory, ignored);

    // From here to the rename, one save at a time: a second one reads what the first wrote.
    // The lock file is beside the name every copy of the program saves to, never beside the
    // target of a link, which may be anywhere (a device's folder included). Without a lock an
    // overlapping save could lose this line or another, so the save does not go on.
    const ResultsLock lock = ResultsLock::acquire(lockFileFor(file), limits.lock_wait);
    if (lock.outcome() != LockOutcome::locked) failCannotCreate(file);
    removeLeftoverTemporaries(file);

    // Only where nothing stands does a fresh file with the header begin. Anything else at the
    // name (a folder, a FIFO, a device, links in a loop) is for the read to refuse, and the
    // system that reads it is the one to tell: the C++ library may see nothing at such a name.
    RegularFileContent loaded =
        readRegularFile(file, limits.largest_file_bytes, new_line_headroom);
    if (loaded.error == ReadError::missing) {
        std::string created = resultsFileText(results_header_line);
        created += line_break;
        writer(file, created);
        loaded = readRegularFile(file, limits.largest_file_bytes, new_line_headroom);
    }
    if (loaded.error != ReadError::none) failCannotOpen(file);
    std::string content = std::move(loaded.bytes);
    if (!endsEveryLineWithCrLf(content)) content = withCrLfBreaks(content, new_line_headroom);
    content += resultsFileText(makeLine());
    content += line_break;
    writer(file, content);
}

}  // namespace battues

#include "results/results_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "results/file_descriptor.h"
#include "results/regular_file.h"
#include "results/results_lock.h"
#include "results/windows1252.h"

namespace battues {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view line_break = "\r\n";
// Tries at a free temporary name before giving up; a clash needs a leftover of the same process id.
constexpr int temporary_name_attempts = 100;
constexpr mode_t new_file_mode = 0666;  // narrowed by the user's umask, as any new file
constexpr mode_t any_write_bit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t permission_bits = 07777;
// More than an exercise line takes, so that adding it does not copy the whole file again.
constexpr std::size_t new_line_headroom = 512;

std::string pathText(const fs::path& file) {
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

[[noreturn]] void failCannotOpen(const fs::path& file) {
    throw ResultsFileError("Ne peut ouvrir le fichier " + pathText(file) + ".");
}

[[noreturn]] void failCannotCreate(const fs::path& file) {
    throw ResultsFileError("Ne peut créer le fichier " + pathText(file) + ".");
}

[[noreturn]] void failWriteStoppedShort() {
    throw ResultsFileError("Erreur d'écriture dans le flux.");
}


// A temporary file that is removed when it goes out of scope, unless it was renamed into place.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const fs::path& path() const { return path_; }
    void keep() { path_.clear(); }

private:
    fs::path path_;
};

// The file a save really replaces: a symbolic link is followed, so that the link stays a link
// and its target receives the new content.
fs::path fileToReplace(const fs::path& file) {
    struct stat link_info {};
    if (::lstat(file.c_str(), &link_info) != 0 || !S_ISLNK(link_info.st_mode)) return file;
    char resolved[PATH_MAX];
    if (::realpath(file.c_str(), resolved) == nullptr) return file;
    return fs::path(resolved);
}

// Root passes every access() check, so the write bits are read as well: a file that nobody may
// write is how the user marks it read-only, and it is refused even for root, as Windows refuses
// a read-only file to its administrator. Without this the rename would replace it, since
// replacing a file needs only the right to write its directory.
bool mayReplace(const fs::path& file, const struct stat& info) {
    return (info.st_mode & any_write_bit) != 0 && ::access(file.c_str(), W_OK) == 0;
}

// How the temporary files of `target` begin: hidden, beside it, named after it.
std::string temporaryNamePrefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

// Removes the temporary files that saves killed midway left beside `target`. Call it only while
// holding the lock: a save writes its temporary file only while holding the lock, so none of
// these belongs to a save in progress.
void removeLeftoverTemporaries(const fs::path& target) {
    const std::string prefix = temporaryNamePrefix(target);
    const fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ignored;
    for (fs::directory_iterator entry(directory, ignored), end; !ignored && entry != end;
         entry.increment(ignored)) {
        if (entry->path().filename().string().starts_with(prefix))
            ::unlink(entry->path().c_str());
    }
}

// Opens a new, unique file next to `target`; throws "cannot create" for `file` when the directory
// refuses.
int openTemporaryNextTo(const fs::path& file, const fs::path& target, fs::path& temporary) {
    const fs::path directory = target.parent_path();
    std::string stem = temporaryNamePrefix(target);
    stem += std::to_string(::getpid());
    const auto start = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < temporary_name_attempts; ++attempt) {
        temporary = directory / (stem + "-" + std::to_string(start + attempt));
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              new_file_mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) break;
    }
    temporary.clear();
    failCannotCreate(file);
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        // ENOSPC, EFBIG, EDQUOT, EIO or a write that took nothing: the stream stopped short.
        if (written <= 0) failWriteStoppedShort();
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Flushes the rename to disk. Its failure is not reported: the new content is already in
// place, and an error would make the pupil save again and add the same line twice.
void syncDirectory(const fs::path& directory) {
    const Descriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid()) ::fsync(fd.get());
}

// Whether every line already ends with CR LF, the last one included, so that the content is
// written back as it was read, without a second copy (the usual file, which this program wrote).
bool endsEveryLineWithCrLf(std::string_view content) {
    std::size_t line_start = 0;
    while (line_start < content.size()) {
        const char* const start = content.data() + line_start;
        const auto* lf = static_cast<const char*>(
            std::memchr(start, '\n', content.size() - line_start));
        if (lf == nullptr || lf == start || lf[-1] != '\r') return false;
        if (std::memchr(start, '\r', static_cast<std::size_t>(lf - 1 - start)) != nullptr)
            return false;
        line_start = static_cast<std::size_t>(lf + 1 - content.data());
    }
    return true;
}

// The lines of `content`, each followed by CR LF. A line ends at CR LF, a lone CR or a lone LF;
// a last line without a break is still a line; the bytes of a line are copied as they are,
// whatever they hold.
std::string withCrLfBreaks(std::string_view content, std::size_t headroom) {
    std::string out;
    // Room for some breaks that grow to two bytes, so the buffer seldom grows.
    out.reserve(content.size() + content.size() / 32 + headroom);
    const char* position = content.data();
    const char* const end = position + content.size();
    while (position < end) {
        const char* line_end = position;
        while (line_end < end && *line_end != '\r' && *line_end != '\n') ++line_end;
        out.append(position, line_end);
        out += line_break;
        if (line_end == end) break;
        const bool crlf = *line_end == '\r' && line_end + 1 < end && line_end[1] == '\n';
        position = line_end + (crlf ? 2 : 1);
    }
    return out;
}

// The file's bytes for a text of the program; a system without the converter cannot make them.
std::string fileText(std::string_view utf8, const fs::path& file) {
    try {
        return utf8ToWindows1252(utf8);
    } catch (const std::system_error&) {
        failCannotCreate(file);
    }
}

}  // namespace

fs::path defaultResultsFile() {
#ifdef _WIN32
    return fs::path(u8"C:\\Solfanterra\\Résultats.txt");
#else
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0')
        home = variable;
    else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir)
        home = user->pw_dir;
    return fs::path(home) / fs::path(u8"Solfanterra") / fs::path(u8"Résultats.txt");
#endif
}

void writeFileAtomically(const fs::path& file, const std::string& bytes) {
    const fs::path target = fileToReplace(file);
    struct stat old_file {};
    const bool replacing = ::stat(target.c_str(), &old_file) == 0;
    if (replacing && (!S_ISREG(old_file.st_mode) || !mayReplace(target, old_file)))
        failCannotCreate(file);

    fs::path temporary_path;
    Descriptor fd(openTemporaryNextTo(file, target, temporary_path));
    TemporaryFile temporary(temporary_path);
    if (replacing) {
        // The new file takes the old one's rights and owner; an owner that cannot be kept (a
        // user saving a file someone else owns) leaves the saving user as owner.
        [[maybe_unused]] const int owner_kept =
            ::fchown(fd.get(), old_file.st_uid, old_file.st_gid);
        ::fchmod(fd.get(), old_file.st_mode & permission_bits);
    }
    writeAll(fd.get(), bytes);
    // EINVAL: a file system without syncing; the content is written all the same.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) failWriteStoppedShort();
    if (!fd.close()) failWriteStoppedShort();
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) failCannotCreate(file);
    temporary.keep();
    syncDirectory(target.parent_path().empty() ? fs::path(".") : target.parent_path());
}

void appendResultsLine(const fs::path& file, const std::function<std::string()>& makeLine,
                       const ContentWriter& writer, const SaveLimits& limits) {
    std::error_code ignored;
    const fs::path directory = file.parent_path();
    if (!directory.empty() && !fs::is_directory(directory, ignored))
        fs::create_directory(directory, ignored);

    // From here to the rename, one save at a time: a second one reads what the first wrote.
    // The lock file is beside the name every copy of the program saves to, never beside the
    // target of a link, which may be anywhere (a device's folder included).
    const ResultsLock lock = ResultsLock::acquire(lockFileFor(file), limits.lock_wait);
    if (lock.outcome() == LockOutcome::held_elsewhere) failCannotCreate(file);
    if (lock.outcome() == LockOutcome::locked) removeLeftoverTemporaries(fileToReplace(file));

    // Anything standing at the file's name, a directory included, is loaded rather than
    // replaced by a fresh file with the header: loading it is what fails then.
    if (!fs::exists(fs::status(file, ignored))) {
        std::string created = fileText(results_header_line, file);
        created += line_break;
        writer(file, created);
    }

    RegularFileContent loaded =
        readRegularFile(file, limits.largest_file_bytes, new_line_headroom);
    if (loaded.error != ReadError::none) failCannotOpen(file);
    std::string content = std::move(loaded.bytes);
    if (!endsEveryLineWithCrLf(content)) content = withCrLfBreaks(content, new_line_headroom);
    content += fileText(makeLine(), file);
    content += line_break;
    writer(file, content);
}

}  // namespace battues

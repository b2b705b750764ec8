// The results layer's file system calls on POSIX systems.
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "results/file_descriptor.h"
#include "results/file_system.h"
#include "results/windows1252.h"

namespace battues {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t nanoseconds_per_second = 1000000000;
// As the kernel counts them before it says ELOOP.
constexpr int most_link_hops = 40;
// Tries at a free temporary name before giving up; a clash needs a leftover of the same process id.
constexpr int temporary_name_attempts = 100;
constexpr mode_t new_file_mode = 0666;  // narrowed by the user's umask, as any new file
constexpr mode_t any_write_bit = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t permission_bits = 07777;
constexpr std::string_view temporary_marker = ".tmp-";
// Room after the prefix for "<pid>-<counter>", both decimal.
constexpr std::size_t temporary_suffix_room = 2 * 20 + 1;
// The longest name a component may have on the file systems a school meets (ext4, XFS, Btrfs,
// tmpfs, NFS, SMB, FAT's long names).
constexpr std::size_t longest_name = NAME_MAX;

FileVersion versionOf(const struct stat& info) {
    FileVersion version;
    version.device = static_cast<std::uint64_t>(info.st_dev);
    version.inode = static_cast<std::uint64_t>(info.st_ino);
    version.size = static_cast<std::int64_t>(info.st_size);
    version.modifiedNanoseconds =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * nanoseconds_per_second +
        info.st_mtim.tv_nsec;
    return version;
}

ReadError readErrorOf(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ReadError::missing;
    case EACCES:
    case EPERM: return ReadError::access_denied;
    case EISDIR: return ReadError::is_a_directory;
    default: return ReadError::read_failed;
    }
}

ReadError kindError(const struct stat& info) {
    return S_ISDIR(info.st_mode) ? ReadError::is_a_directory : ReadError::not_a_regular_file;
}

// The name `file` leads to once the symbolic links at its end are followed, a dangling one
// included, so that a write creates or replaces the target and the link stays a link. Links
// among the folders on the way need nothing: they lead to the same folder.
bool followLinks(fs::path& file, int& error) {
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        if (hops == most_link_hops) {
            error = ELOOP;
            return false;
        }
        std::string target(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
        for (;;) {
            const ssize_t length = ::readlink(file.c_str(), target.data(), target.size());
            if (length < 0) {
                error = errno;
                return false;
            }
            if (static_cast<std::size_t>(length) < target.size()) {
                target.resize(static_cast<std::size_t>(length));
                break;
            }
            target.resize(target.size() * 2);  // the link changed in between
        }
        const fs::path next(target);
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
}

fs::path folderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// How the temporary files of `name` begin: hidden, beside it, named after it, cut (at a UTF-8
// character's start) so that the whole temporary name still fits in a file name.
std::string temporaryNamePrefix(const std::string& name) {
    const std::size_t room = longest_name - 1 - temporary_marker.size() - temporary_suffix_room;
    std::size_t kept = std::min(name.size(), room);
    while (kept > 0 && kept < name.size() &&
           (static_cast<unsigned char>(name[kept]) & 0xC0) == 0x80)
        --kept;
    std::string prefix = ".";
    prefix.append(name, 0, kept).append(temporary_marker);
    return prefix;
}

// Root passes every access() check, so the write bits are read as well: a file that nobody may
// write is how the user marks it read-only, and it is refused even for root, as Windows refuses
// a read-only file to its administrator. Without this the rename would replace it, since
// replacing a file needs only the right to write its folder.
bool mayReplace(const fs::path& file, const struct stat& info) {
    return (info.st_mode & any_write_bit) != 0 && ::access(file.c_str(), W_OK) == 0;
}

int writePieces(int fd, const std::vector<std::string_view>& pieces) {
    for (std::string_view left : pieces) {
        while (!left.empty()) {
            const ssize_t written = ::write(fd, left.data(), left.size());
            if (written < 0 && errno == EINTR) continue;
            // ENOSPC, EFBIG, EDQUOT, EIO, EPIPE, or a write that took nothing.
            if (written <= 0) return written < 0 ? errno : ENOSPC;
            left.remove_prefix(static_cast<std::size_t>(written));
        }
    }
    return 0;
}

// A temporary file that is removed when it goes out of scope, unless it was renamed into place.
class TemporaryFile {
public:
    TemporaryFile(int folder, std::string name) : folder_(folder), name_(std::move(name)) {}
    ~TemporaryFile() {
        if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const std::string& name() const { return name_; }
    void keep() { name_.clear(); }

private:
    int folder_;
    std::string name_;
};

// Opens a new file of a unique name in `folder`; -1 with errno when the folder refuses.
int openTemporary(int folder, const std::string& prefix, std::string& name) {
    const std::string stem = prefix + std::to_string(::getpid()) + "-";
    const auto start = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < temporary_name_attempts; ++attempt) {
        name = stem + std::to_string(start + attempt);
        const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                                new_file_mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST && errno != EINTR) return -1;
    }
    errno = EEXIST;
    return -1;
}

// Renames the temporary file to `name`, which must still be free: what was created there in
// between (a FIFO, a link) is never replaced. Falls back to a hard link where the file system
// cannot rename without replacing, and to a plain rename where it has no hard links either.
int renameToFreeName(int folder, const std::string& temporary, const std::string& name) {
#if defined(RENAME_NOREPLACE)
    if (::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    if (::linkat(folder, temporary.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, temporary.c_str(), 0);
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    return ::renameat(folder, temporary.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}

// The new content through a temporary file renamed over `target`; `old` is the file it
// replaces, or null when there is none.
WriteOutcome replaceAtomically(const fs::path& target, const std::vector<std::string_view>& pieces,
                               const struct stat* old) {
    const Descriptor folder(
        ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid()) return {WriteError::cannot_create, errno};
    const std::string name = target.filename().string();
    std::string temporary_name;
    Descriptor fd(openTemporary(folder.get(), temporaryNamePrefix(name), temporary_name));
    if (!fd.valid()) return {WriteError::cannot_create, errno};
    TemporaryFile temporary(folder.get(), temporary_name);
    if (old != nullptr) {
        // The new file takes the old one's rights and owner; an owner that cannot be kept (a
        // user saving a file someone else owns) leaves the saving user as owner.
        [[maybe_unused]] const int owner_kept = ::fchown(fd.get(), old->st_uid, old->st_gid);
        ::fchmod(fd.get(), old->st_mode & permission_bits);
    }
    if (const int error = writePieces(fd.get(), pieces); error != 0)
        return {WriteError::stopped_short, error};
    // EINVAL: a file system without syncing; the content is written all the same.
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return {WriteError::stopped_short, errno};
    if (!fd.close()) return {WriteError::stopped_short, errno};
    if (old != nullptr) {
        if (::renameat(folder.get(), temporary.name().c_str(), folder.get(), name.c_str()) != 0)
            return {WriteError::cannot_create, errno};
    } else if (const int error = renameToFreeName(folder.get(), temporary.name(), name);
               error != 0) {
        return {WriteError::cannot_create, error};
    }
    temporary.keep();
    // Flushes the rename. Its failure is not reported: the new content is already in place,
    // and an error would make the pupil save again and add the same line twice.
    ::fsync(folder.get());
    return {};
}

// Writes into a FIFO or a character device. Opened without waiting (a FIFO without a reader is
// refused at once) and without creating anything; then written to as any stream.
WriteOutcome writeIntoStream(const fs::path& target, const std::vector<std::string_view>& pieces) {
    const Descriptor fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) return {WriteError::cannot_create, errno};
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return {WriteError::cannot_create, errno};
    // Something else was put at the name in between: a regular file opened this way would be
    // overwritten in place, not replaced.
    if (!S_ISFIFO(info.st_mode) && !S_ISCHR(info.st_mode))
        return {WriteError::not_a_regular_file, EAGAIN};
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {WriteError::cannot_create, errno};
    if (const int error = writePieces(fd.get(), pieces); error != 0)
        return {WriteError::stopped_short, error};
    return {};
}

}  // namespace

FileVersion fileVersion(const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return FileVersion{};
    return versionOf(info);
}

RegularFileContent readRegularFile(const fs::path& file, std::size_t limit, std::size_t headroom) {
    // What is not a regular file by its path is refused unopened. The descriptor is checked
    // again below, since the path may be changed in between.
    struct stat by_path {};
    if (::stat(file.c_str(), &by_path) != 0) return failedRead(readErrorOf(errno), errno);
    if (!S_ISREG(by_path.st_mode)) return failedRead(kindError(by_path), 0);

    // O_NONBLOCK: a FIFO put there in between must not wait for a writer that never comes.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return failedRead(readErrorOf(errno), errno);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failedRead(ReadError::read_failed, errno);
    if (!S_ISREG(info.st_mode)) return failedRead(kindError(info), 0);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > limit) return failedRead(ReadError::too_large, 0);

    // Sized from fstat so that a usual file is read in one call. Reading goes on to the end, so
    // what another program appended meanwhile is taken too, and a file holding more than its
    // size says (some kernel files say 0) is still cut at the limit.
    RegularFileContent content;
    content.version = versionOf(info);
    content.bytes.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.bytes.size()) {
            if (filled > limit) return failedRead(ReadError::too_large, 0);
            content.bytes.resize(std::min(filled * 2, limit + 1));
        }
        const ssize_t got =
            ::read(fd.get(), content.bytes.data() + filled, content.bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failedRead(ReadError::read_failed, errno);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    content.bytes.resize(filled);
    content.bytes.reserve(filled + headroom);
    return content;
}

WriteOutcome writeWholeFile(const fs::path& file, const std::vector<std::string_view>& pieces,
                            StreamTarget streams) {
    // What the name leads to, links followed by the kernel: a stream is opened by the name
    // itself, which also takes the links of /proc/self/fd (/dev/stdout) whose text is no path.
    struct stat reached {};
    const bool exists = ::stat(file.c_str(), &reached) == 0;
    if (!exists && errno != ENOENT) return {WriteError::cannot_create, errno};
    if (exists && !S_ISREG(reached.st_mode)) {
        if ((S_ISFIFO(reached.st_mode) || S_ISCHR(reached.st_mode)) &&
            streams == StreamTarget::write_into)
            return writeIntoStream(file, pieces);
        return {WriteError::not_a_regular_file, S_ISDIR(reached.st_mode) ? EISDIR : 0};
    }

    // A regular file, or nothing yet: replaced or created under its own name, at the end of
    // the links.
    fs::path target = file;
    int link_error = 0;
    if (!followLinks(target, link_error)) return {WriteError::cannot_create, link_error};
    struct stat old {};
    if (::lstat(target.c_str(), &old) != 0) {
        if (errno != ENOENT || exists) return {WriteError::cannot_create, errno};
        return replaceAtomically(target, pieces, nullptr);
    }
    // The links led elsewhere than the kernel went (a deleted file behind /proc/self/fd), or
    // the name changed in between.
    if (!exists || old.st_dev != reached.st_dev || old.st_ino != reached.st_ino)
        return {WriteError::cannot_create, ESTALE};
    if (!mayReplace(target, old)) return {WriteError::read_only, EACCES};
    return replaceAtomically(target, pieces, &old);
}

WriteOutcome writeToStandardOutput(const std::vector<std::string_view>& pieces) {
    if (const int error = writePieces(STDOUT_FILENO, pieces); error != 0)
        return {WriteError::stopped_short, error};
    return {};
}

void removeLeftoverTemporaries(const fs::path& file) {
    fs::path target = file;
    int ignored_error = 0;
    if (!followLinks(target, ignored_error)) return;
    const std::string prefix = temporaryNamePrefix(target.filename().string());
    std::error_code ignored;
    for (fs::directory_iterator entry(folderOf(target), ignored), end; !ignored && entry != end;
         entry.increment(ignored)) {
        if (entry->path().filename().string().starts_with(prefix))
            ::unlink(entry->path().c_str());
    }
}

std::string resultsFileText(std::string_view utf8) { return utf8ToWindows1252(utf8); }

fs::path defaultResultsFile() {
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable != nullptr && *variable != '\0')
        home = variable;
    else if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir)
        home = user->pw_dir;
    return fs::path(home) / fs::path(u8"Solfanterra") / fs::path(u8"Résultats.txt");
}

}  // namespace battues

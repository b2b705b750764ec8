// The lock between saves on POSIX systems: an fcntl record lock, else an O_EXCL held file.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <string>
#include <thread>

#include "results/file_descriptor.h"
#include "results/results_lock.h"

namespace battues {

namespace fs = std::filesystem;

namespace {

constexpr mode_t new_file_mode = 0666;  // narrowed by the user's umask, as any new file
// Short, so that a waiting save gets in soon after the holder lets go: a save holds the lock for
// a few milliseconds only.
constexpr std::chrono::milliseconds retry_interval{2};
// More than "<pid> <host>\n" takes.
constexpr std::size_t longest_held_content = 512;
// Takeovers tried in one acquire before it gives up: each one that fails means another save
// took the lock meanwhile.
constexpr int most_takeovers = 3;
constexpr std::int64_t nanoseconds_per_second = 1000000000;

using SteadyTime = std::chrono::steady_clock::time_point;

// Tries once for an exclusive lock on the whole file; 0 or the errno of the refusal.
int tryLockWholeFile(int fd) {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    whole.l_start = 0;
    whole.l_len = 0;
#ifdef F_OFD_SETLK
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return 0;
    if (errno != EINVAL) return errno;
#endif
    // A kernel without open-file-description locks: a process-wide lock does as well, since the
    // program saves from one thread and opens the lock file once.
    if (::fcntl(fd, F_SETLK, &whole) == 0) return 0;
    return errno;
}

// EACCES is how some systems say EAGAIN for a lock already held.
bool heldByAnother(int error) { return error == EAGAIN || error == EACCES || error == EINTR; }

std::string hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

// What stands at the held file's name: who holds it, as far as can be told.
struct Holder {
    bool regular = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t changedNanoseconds = 0;
    std::string content;

    // The same file saying the same, moved or not (a rename changes the change time).
    bool sameFileAs(const Holder& other) const {
        return device == other.device && inode == other.inode && content == other.content;
    }
    // The same file left as it was: not let go and taken again in between.
    bool sameAs(const Holder& other) const {
        return sameFileAs(other) && changedNanoseconds == other.changedNanoseconds;
    }
    // Who wrote it, from its content "<pid> <host>"; a pid of 0 when it says nothing usable.
    pid_t pid() const {
        const std::size_t blank = content.find(' ');
        if (blank == std::string::npos || blank == 0) return 0;
        pid_t pid = 0;
        for (std::size_t i = 0; i < blank; ++i) {
            if (content[i] < '0' || content[i] > '9' || pid > INT_MAX / 10 - 1) return 0;
            pid = pid * 10 + (content[i] - '0');
        }
        return pid;
    }
    bool writtenOn(const std::string& this_host) const {
        const std::size_t blank = content.find(' ');
        if (blank == std::string::npos || this_host.empty()) return false;
        std::string host = content.substr(blank + 1);
        if (!host.empty() && host.back() == '\n') host.pop_back();
        return host == this_host;
    }
    // Whether the holder is a process of this computer that no longer runs.
    bool provablyDead(const std::string& this_host) const {
        return writtenOn(this_host) && pid() > 0 && ::kill(pid(), 0) != 0 && errno == ESRCH;
    }
};

// Looks at the held file without following a link or waiting on a FIFO; empty when nothing
// stands there any more.
std::optional<Holder> holderAt(const fs::path& held) {
    struct stat info {};
    if (::lstat(held.c_str(), &info) != 0) return std::nullopt;
    Holder holder;
    holder.regular = S_ISREG(info.st_mode);
    holder.device = info.st_dev;
    holder.inode = info.st_ino;
    holder.changedNanoseconds =
        static_cast<std::int64_t>(info.st_ctim.tv_sec) * nanoseconds_per_second +
        info.st_ctim.tv_nsec;
    if (!holder.regular) return holder;
    const Descriptor fd(::open(held.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.valid()) {
        char text[longest_held_content];
        const ssize_t got = ::read(fd.get(), text, sizeof text);
        if (got > 0) holder.content.assign(text, static_cast<std::size_t>(got));
    }
    return holder;
}

// Moves a stale held file aside, and removes it when it is the one found stale. A fresh one that
// another save created in between is put back, never over a third one.
void takeOver(const fs::path& held, const Holder& stale) {
    fs::path aside = held;
    aside += ".stale-" + std::to_string(::getpid());
    if (::rename(held.c_str(), aside.c_str()) != 0) return;
    const std::optional<Holder> moved = holderAt(aside);
    if (moved && moved->sameFileAs(stale)) {
        ::unlink(aside.c_str());
        return;
    }
    if (::link(aside.c_str(), held.c_str()) == 0 || errno == EEXIST)
        ::unlink(aside.c_str());
    else
        ::rename(aside.c_str(), held.c_str());  // a file system without hard links
}

}  // namespace

// The record lock's descriptor, or the held file this lock created (removed when let go).
struct ResultsLock::Held {
    Descriptor fd;
    fs::path heldFile;  // empty for a record lock

    ~Held() {
        if (heldFile.empty()) return;
        // Only when it is still ours: a save that found it stale may have taken it over.
        struct stat ours {};
        struct stat there {};
        if (::fstat(fd.get(), &ours) == 0 && ::lstat(heldFile.c_str(), &there) == 0 &&
            ours.st_dev == there.st_dev && ours.st_ino == there.st_ino)
            ::unlink(heldFile.c_str());
    }
};

ResultsLock::ResultsLock(std::unique_ptr<Held> held, LockOutcome outcome)
    : held_(std::move(held)), outcome_(outcome) {}
ResultsLock::ResultsLock(ResultsLock&&) noexcept = default;
ResultsLock& ResultsLock::operator=(ResultsLock&&) noexcept = default;
ResultsLock::~ResultsLock() = default;

ResultsLock ResultsLock::acquire(const fs::path& lock_file, std::chrono::milliseconds wait) {
    const SteadyTime start = std::chrono::steady_clock::now();
    const SteadyTime deadline = start + wait;
    const auto pause = [&](SteadyTime now) {
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(retry_interval, deadline - now));
    };

    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO put at the lock file's name is not followed or
    // waited on; the held file stands in for it then.
    Descriptor fd(::open(lock_file.c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                         new_file_mode));
    struct stat info {};
    if (fd.valid() && ::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode)) {
        for (;;) {
            const int refusal = tryLockWholeFile(fd.get());
            if (refusal == 0) {
                auto held = std::make_unique<Held>();
                held->fd = std::move(fd);
                return ResultsLock(std::move(held), LockOutcome::locked);
            }
            // ENOLCK, EOPNOTSUPP...: a share mounted without a lock service.
            if (!heldByAnother(refusal)) break;
            const SteadyTime now = std::chrono::steady_clock::now();
            if (now >= deadline) return ResultsLock(nullptr, LockOutcome::held_elsewhere);
            pause(now);
        }
    }

    const fs::path held_file = heldFileFor(lock_file);
    const std::string this_host = hostName();
    const std::string content = std::to_string(::getpid()) + " " + this_host + "\n";
    std::optional<Holder> seen;
    bool changed_during_wait = false;
    int takeovers = 0;
    for (;;) {
        Descriptor created(::open(held_file.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                                  new_file_mode));
        if (created.valid()) {
            // Who holds it is for the saves that wait and for a person looking; the lock is
            // the file's existence, so a short write takes nothing from it.
            [[maybe_unused]] const ssize_t written =
                ::write(created.get(), content.data(), content.size());
            auto held = std::make_unique<Held>();
            held->fd = std::move(created);
            held->heldFile = held_file;
            return ResultsLock(std::move(held), LockOutcome::locked);
        }
        if (errno == EINTR) continue;
        // EACCES, EROFS, ENOSPC...: no file can be created there, so no lock of any kind.
        if (errno != EEXIST) return ResultsLock(nullptr, LockOutcome::unavailable);
        const std::optional<Holder> holder = holderAt(held_file);
        if (!holder) continue;  // let go just now
        // A folder, a FIFO or a link in its place never goes away on its own.
        if (!holder->regular) return ResultsLock(nullptr, LockOutcome::unavailable);
        if (seen && !seen->sameAs(*holder)) changed_during_wait = true;
        seen = holder;

        // A save holds the lock for milliseconds: one that stood unchanged for the whole wait is
        // a leftover, even when its process id runs (it may be another program's by now).
        const SteadyTime now = std::chrono::steady_clock::now();
        const bool stale = holder->provablyDead(this_host) ||
                           (wait.count() > 0 && now >= deadline && !changed_during_wait);
        if (stale && takeovers < most_takeovers) {
            ++takeovers;
            takeOver(held_file, *holder);
            continue;
        }
        if (now >= deadline) return ResultsLock(nullptr, LockOutcome::held_elsewhere);
        pause(now);
    }
}

}  // namespace battues

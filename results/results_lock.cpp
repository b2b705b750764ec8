#include "results/results_lock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace battues {

namespace {

namespace fs = std::filesystem;

constexpr mode_t new_file_mode = 0666;  // narrowed by the user's umask, as any new file
// Short, so that a waiting save gets in soon after the holder lets go: a save holds the lock for
// a few milliseconds only.
constexpr std::chrono::milliseconds retry_interval{2};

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

}  // namespace

ResultsLock ResultsLock::acquire(const fs::path& lock_file, std::chrono::milliseconds wait) {
    // O_NOFOLLOW and O_NONBLOCK: a link or a FIFO put at the lock file's name is not followed or
    // waited on; the save then goes on unlocked.
    Descriptor fd(::open(lock_file.c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                         new_file_mode));
    struct stat info {};
    if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ResultsLock(Descriptor(), LockOutcome::unavailable);

    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const int refusal = tryLockWholeFile(fd.get());
        if (refusal == 0) return ResultsLock(std::move(fd), LockOutcome::locked);
        // ENOLCK, EOPNOTSUPP...: a share mounted without a lock service.
        if (!heldByAnother(refusal)) return ResultsLock(Descriptor(), LockOutcome::unavailable);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return ResultsLock(Descriptor(), LockOutcome::held_elsewhere);
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            retry_interval, deadline - now));
    }
}

fs::path lockFileFor(const fs::path& results_file) {
    fs::path name = ".";
    name += results_file.filename();
    name += ".lock";
    return results_file.parent_path() / name;
}

}  // namespace battues

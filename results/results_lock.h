#pragma once
// One save at a time: an exclusive lock beside the results file, held from the read to the
// rename. The results file itself cannot carry it, since every save replaces it by a rename.
// What holds the lock is the system's (posix_results_lock.cpp); this header is the same on all.

#include <chrono>
#include <filesystem>
#include <memory>

namespace battues {

enum class LockOutcome {
    locked,          // held until the ResultsLock is destroyed
    held_elsewhere,  // another save kept it for the whole wait
    unavailable,     // no lock of any kind can be had there: the save must not go on
};

// First an fcntl record lock on the lock file (an open-file-description lock where the kernel
// has them): NFS and SMB shares carry those to the server, where flock may stay local, and the
// kernel lets go of it when its process dies. Where the file system has no record locks (NFS
// mounted without a lock service: ENOLCK), or the lock file is not a regular file, the lock is
// the creation of a second file, the held file, with O_EXCL, which works on every file system;
// it holds the holder's process id and host, and is removed when the lock is let go. A held
// file whose holder is known dead (same host, no such process) is taken over at once, any other
// once it stood unchanged for the whole wait (a save holds it for milliseconds).
class ResultsLock {
public:
    // Waits up to `wait` for the lock on `lock_file`, creating the file when missing.
    static ResultsLock acquire(const std::filesystem::path& lock_file,
                               std::chrono::milliseconds wait);

    ResultsLock(ResultsLock&&) noexcept;
    ResultsLock& operator=(ResultsLock&&) noexcept;
    ~ResultsLock();

    LockOutcome outcome() const { return outcome_; }

private:
    struct Held;  // what holds the lock on this system
    ResultsLock(std::unique_ptr<Held> held, LockOutcome outcome);

    std::unique_ptr<Held> held_;
    LockOutcome outcome_;
};

// The lock file of a results file: hidden, in the same folder, ".<name>.lock".
std::filesystem::path lockFileFor(const std::filesystem::path& results_file);

// The held file that stands for the lock where record locks cannot: "<lock file>.held".
std::filesystem::path heldFileFor(const std::filesystem::path& lock_file);

}  // namespace battues

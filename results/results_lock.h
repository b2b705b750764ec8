#pragma once
// One save at a time: an exclusive lock on a lock file beside the results file. The results file
// itself cannot carry the lock, since every save replaces it by a rename.

#include <chrono>
#include <filesystem>

#include "results/file_descriptor.h"

namespace battues {

enum class LockOutcome {
    locked,          // held until the ResultsLock is destroyed
    held_elsewhere,  // another save kept it for the whole wait
    unavailable,     // no lock file can be opened for writing there, or its file system has no
                     // locks: the save goes on unlocked, as it would on its own
};

// An fcntl record lock (an open-file-description lock where the kernel has them), since NFS and
// SMB shares carry those to the server, where flock may stay local to one computer. It is
// released when the descriptor closes, a killed process included; the lock file stays, because
// another process may be holding or about to lock that very file.
class ResultsLock {
public:
    // Waits up to `wait` for the lock on `lock_file`, creating the file when missing.
    static ResultsLock acquire(const std::filesystem::path& lock_file,
                               std::chrono::milliseconds wait);

    LockOutcome outcome() const { return outcome_; }

private:
    ResultsLock(Descriptor fd, LockOutcome outcome) : fd_(std::move(fd)), outcome_(outcome) {}

    Descriptor fd_;
    LockOutcome outcome_;
};

// The lock file of a results file: hidden, in the same directory, ".<name>.lock".
std::filesystem::path lockFileFor(const std::filesystem::path& results_file);

}  // namespace battues

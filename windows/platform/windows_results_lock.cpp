// One save at a time on Windows: LockFileEx on the lock file beside the results file, which
// Windows lets go of when its handle closes or its process ends, on a local disk as on a share.
#include <windows.h>

#include <algorithm>
#include <thread>

#include "results/results_lock.h"

namespace battues {

namespace fs = std::filesystem;

namespace {

// Short, so that a waiting save gets in soon after the holder lets go: a save holds the lock
// for a few milliseconds only.
constexpr std::chrono::milliseconds retry_interval{2};
constexpr DWORD whole_file = MAXDWORD;

}  // namespace

struct ResultsLock::Held {
    explicit Held(HANDLE lock_file) : file(lock_file) {}
    ~Held() {
        OVERLAPPED from_start{};
        UnlockFileEx(file, 0, whole_file, whole_file, &from_start);
        CloseHandle(file);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    HANDLE file;
};

ResultsLock::ResultsLock(std::unique_ptr<Held> held, LockOutcome outcome)
    : held_(std::move(held)), outcome_(outcome) {}
ResultsLock::ResultsLock(ResultsLock&&) noexcept = default;
ResultsLock& ResultsLock::operator=(ResultsLock&&) noexcept = default;
ResultsLock::~ResultsLock() = default;

ResultsLock ResultsLock::acquire(const fs::path& lock_file, std::chrono::milliseconds wait) {
    // Hidden, as the Linux lock file's leading dot hides it; every copy may open it at once.
    const HANDLE file = CreateFileW(lock_file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return ResultsLock(nullptr, LockOutcome::unavailable);
    auto held = std::make_unique<Held>(file);
    if (GetFileType(file) != FILE_TYPE_DISK) return ResultsLock(nullptr, LockOutcome::unavailable);

    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        OVERLAPPED from_start{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, whole_file,
                       whole_file, &from_start))
            return ResultsLock(std::move(held), LockOutcome::locked);
        // Any other refusal: a share without locks. No save goes on unlocked.
        if (GetLastError() != ERROR_LOCK_VIOLATION && GetLastError() != ERROR_IO_PENDING)
            return ResultsLock(nullptr, LockOutcome::unavailable);
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return ResultsLock(nullptr, LockOutcome::held_elsewhere);
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(retry_interval, deadline - now));
    }
}

}  // namespace battues

/*
 * Forks a child that runs a function and sends its text back through a pipe, whose end of file
 * tells the parent that the child has ended. The parent reads up to that end before it reaps,
 * because a child with more text than the pipe holds would block in its write and never exit. Both
 * result and kill finish in collect, which sets the pid back to -1, so the first of them uses up
 * the child and the destructor then finds nothing to kill.
 */
#include "tests/support/child_process.h"

#include <linux/capability.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <exception>

namespace battues::testing {

namespace {

constexpr rlim_t child_address_space_bytes = rlim_t{1} << 30;

// AddressSanitizer, ThreadSanitizer and MemorySanitizer reserve terabytes of shadow memory at
// start, far past any cap, so a child under one of them would fail at its first allocation.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool sanitizer_built_in = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
constexpr bool sanitizer_built_in = true;
#else
constexpr bool sanitizer_built_in = false;
#endif
#else
constexpr bool sanitizer_built_in = false;
#endif

void dropAllCapabilities() {
    // Pid 0 means the calling thread; version 3 spreads each capability set over two structs, so
    // both go in zeroed.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
    ::syscall(SYS_capset, &header, none);
}

// Leaves through _exit, so that exit handlers and unflushed output copied from the parent by the
// fork do not run or appear a second time.
[[noreturn]] void runChild(const std::function<std::string()>& run, int result_channel) {
    dropAllCapabilities();
    if (!sanitizer_built_in) {
        // The hard limit comes down with the soft one, so `run`, left without capabilities, cannot
        // raise it again.
        const rlimit address_space{child_address_space_bytes, child_address_space_bytes};
        ::setrlimit(RLIMIT_AS, &address_space);
    }
    std::string result;
    try {
        result = run();
    } catch (const std::exception& error) {
        // An allocation refused under the cap comes back as text too, as a std::bad_alloc caught
        // here.
        result = std::string("exception: ") + error.what();
    }
    // A write may take only part of the text, so each pass goes on from what was sent.
    for (std::size_t sent = 0; sent < result.size();) {
        const ssize_t wrote = ::write(result_channel, result.data() + sent, result.size() - sent);
        if (wrote <= 0) break;
        sent += static_cast<std::size_t>(wrote);
    }
    ::_exit(0);
}

// Whether the child closed its end of the channel (by ending) before the deadline.
bool waitForEnd(int channel, std::string& text, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Worked out afresh on each pass, so that neither a signal nor a child that keeps writing
        // extends the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{channel, POLLIN, 0};
        // A negative timeout would make poll wait forever; 0 still reports what is already in the
        // pipe.
        const int ready = ::poll(&readable, 1, static_cast<int>(std::max<long>(left.count(), 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t got = ::read(channel, buffer, sizeof buffer);
        if (got <= 0) return true;
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::function<std::string()>& run) {
    int channel[2];
    if (::pipe(channel) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(channel[0]);
        runChild(run, channel[1]);
    }
    ::close(channel[1]);
    if (pid_ < 0)
        ::close(channel[0]);
    else
        result_channel_ = channel[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) kill();
}

std::string ChildProcess::result(std::chrono::milliseconds time_limit) {
    if (pid_ <= 0) return "no child process";
    std::string text;
    const bool ended =
        waitForEnd(result_channel_, text, std::chrono::steady_clock::now() + time_limit);
    if (!ended) {
        ::kill(pid_, SIGKILL);
        collect(true);
        return "killed: did not end within " + std::to_string(time_limit.count()) + " ms";
    }
    // A death by signal takes precedence over any text that arrived before it.
    const std::string status = collect(false);
    if (!status.empty()) return status;
    return text.empty() ? "gave nothing back" : text;
}

std::string ChildProcess::kill() {
    if (pid_ <= 0) return "no child process";
    std::string text;
    // With a deadline of now this does not wait, yet it notices a child that has already ended.
    if (waitForEnd(result_channel_, text, std::chrono::steady_clock::now())) {
        const std::string status = collect(false);
        if (!status.empty()) return status;
        return text.empty() ? "gave nothing back" : text;
    }
    ::kill(pid_, SIGKILL);
    collect(true);
    return {};
}

// Reaps the child and closes the channel; says how a child that was not killed on purpose died.
std::string ChildProcess::collect(bool killed) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    ::close(result_channel_);
    result_channel_ = -1;
    if (!killed && WIFSIGNALED(status)) return "died of signal " + std::to_string(WTERMSIG(status));
    return {};
}

std::string resultInChildProcess(const std::function<std::string()>& run,
                                 std::chrono::milliseconds time_limit) {
    return ChildProcess(run).result(time_limit);
}

}  // namespace battues::testing

#pragma once
// Runs a piece of a test in a child process, so that a hang or a runaway allocation fails the
// test instead of stalling or swamping the machine, and so that tests can kill it at any instant.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace battues::testing {

// A forked child running a function as a pupil's program runs: without the capabilities through
// which root reads and writes any file, and with its address space capped at 1 GiB (not in a
// build with a sanitizer, whose shadow memory alone is larger).
class ChildProcess {
public:
    // Forks now; the child runs `run` and hands back the text it returns.
    explicit ChildProcess(const std::function<std::string()>& run);
    // Kills the child if it still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits up to `time_limit` for the child's text; a child still running then is killed, and
    // the text says so, as it says when the child died or gave nothing back.
    std::string result(std::chrono::milliseconds time_limit);
    // Kills the child with SIGKILL now. Empty when it was still running; otherwise what
    // result() gives, since it had ended on its own.
    std::string kill();

private:
    std::string collect(bool killed);

    pid_t pid_ = -1;
    int result_channel_ = -1;
};

// Runs `run` in a ChildProcess and waits up to `time_limit` for its text.
std::string resultInChildProcess(const std::function<std::string()>& run,
                                 std::chrono::milliseconds time_limit);

}  // namespace battues::testing

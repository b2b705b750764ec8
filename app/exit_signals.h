#pragma once
// The signals that end a desktop session or a terminal's program (SIGTERM at a logout or a
// shutdown, SIGHUP when the terminal goes, SIGINT for Ctrl+C), turned into a call on the GUI
// thread: the handler only writes the signal's number to a pipe, which the message loop reads.

#include <QObject>
#include <QSocketNotifier>
#include <csignal>
#include <functional>
#include <memory>

namespace battues {

class ExitSignals final : public QObject {
public:
    // Takes SIGTERM, SIGHUP and SIGINT over until destroyed; `received` then runs on this thread,
    // inside whatever message processing comes next, once for each signal caught. One instance
    // at a time. Without a pipe (no file descriptor left) it says so on standard error and
    // leaves the signals as they were.
    explicit ExitSignals(std::function<void(int signal)> received);
    ~ExitSignals() override;
    ExitSignals(const ExitSignals&) = delete;
    ExitSignals& operator=(const ExitSignals&) = delete;

private:
    void readPending();

    std::function<void(int)> received_;
    int read_end_ = -1;
    int write_end_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    struct sigaction previous_[3] = {};
};

// "SIGTERM", "SIGHUP", "SIGINT", or "another signal".
const char* exitSignalName(int signal);

}  // namespace battues

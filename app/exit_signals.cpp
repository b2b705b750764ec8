#include "app/exit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace battues {

namespace {

constexpr int taken_signals[] = {SIGTERM, SIGHUP, SIGINT};

// The pipe's write end for the handler; a plain int is all an async-signal handler may touch.
volatile sig_atomic_t handler_write_end = -1;

extern "C" void writeSignalNumber(int signal) {
    const int saved_errno = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe already holds a signal for the loop: this one may be dropped.
    [[maybe_unused]] const ssize_t written = ::write(handler_write_end, &number, 1);
    errno = saved_errno;
}

}  // namespace

ExitSignals::ExitSignals(std::function<void(int signal)> received) : received_(std::move(received)) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "battues exit: no pipe for the exit signals (%s): a signal ends the "
                             "program without saving\n", std::strerror(errno));
        return;
    }
    read_end_ = ends[0];
    write_end_ = ends[1];
    handler_write_end = write_end_;
    notifier_ = std::make_unique<QSocketNotifier>(read_end_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, this, &ExitSignals::readPending);

    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    sigemptyset(&action.sa_mask);
    // The sound threads' waits must not fail on EINTR because of us.
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(taken_signals); ++i)
        ::sigaction(taken_signals[i], &action, &previous_[i]);
}

ExitSignals::~ExitSignals() {
    if (read_end_ < 0) return;
    for (std::size_t i = 0; i < std::size(taken_signals); ++i)
        ::sigaction(taken_signals[i], &previous_[i], nullptr);
    handler_write_end = -1;
    notifier_.reset();
    ::close(read_end_);
    ::close(write_end_);
}

void ExitSignals::readPending() {
    unsigned char numbers[16];
    ssize_t count;
    while ((count = ::read(read_end_, numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < count; ++i) received_(numbers[i]);
    }
}

const char* exitSignalName(int signal) {
    switch (signal) {
        case SIGTERM: return "SIGTERM";
        case SIGHUP: return "SIGHUP";
        case SIGINT: return "SIGINT";
        default: return "another signal";
    }
}

}  // namespace battues

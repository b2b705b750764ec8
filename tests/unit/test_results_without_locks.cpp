// Saves on a file system without record locks, as an NFS share mounted without a lock service:
// the test runs with no_record_locks preloaded, so that every fcntl lock fails with ENOLCK. The
// held file then stands for the lock, and overlapping saves still keep every line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

#include "results/results_file.h"
#include "results/results_lock.h"
#include "tests/support/overlapping_saves.h"
#include "tests/support/results_tree.h"

namespace battues {
namespace {

namespace fs = std::filesystem;
using namespace battues::testing;
using namespace std::chrono_literals;

std::string thisHost() {
    char name[HOST_NAME_MAX + 1] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

fs::path heldFileOf(const TempTree& tree) { return heldFileFor(lockFileFor(tree.file)); }

std::string saveWaitingAtMost(const TempTree& tree, std::chrono::milliseconds wait) {
    const SaveLimits limits{SaveLimits{}.largest_file_bytes, wait};
    return outcomeOf(
        [&] { appendResultsLine(tree.file, workedExampleLine, writeFileAtomically, limits); });
}

// A process id that no process has: a child that has ended and been reaped.
pid_t endedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(NoRecordLocks, RecordLocksFailHereAsOnAShareWithoutALockService) {
    TempTree tree;
    folderWithOldLines(tree);
    const int fd = ::open(tree.file.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    EXPECT_EQ(::fcntl(fd, F_SETLK, &whole), -1);
    EXPECT_EQ(errno, ENOLCK) << "no_record_locks is not preloaded";
    ::close(fd);
}

TEST(NoRecordLocks, TwoProgramsSavingAtOnceKeepEveryLineOnceAndLeaveNoHeldFile) {
    TempTree tree;
    expectOverlappingSavesKeepEveryLine(tree);
    EXPECT_FALSE(fs::exists(fs::symlink_status(heldFileOf(tree))));
}

struct HolderCase {
    const char* name;
    std::function<std::string()> content;  // what the held file says
    std::chrono::milliseconds wait;
    bool takenOver;
};

void PrintTo(const HolderCase& c, std::ostream* out) { *out << c.name; }

class HeldFileTest : public ::testing::TestWithParam<HolderCase> {};

// A held file a save finds: taken over when its holder is known dead, or when it stood unchanged
// for the whole wait; otherwise the save says it cannot create the file and touches nothing.
TEST_P(HeldFileTest, IsTakenOverOnlyWhenStale) {
    const HolderCase& c = GetParam();
    TempTree tree;
    folderWithOldLines(tree);
    writeBytes(heldFileOf(tree), c.content());
    const auto before = tree.snapshot();

    const std::string outcome = saveWaitingAtMost(tree, c.wait);
    if (c.takenOver) {
        EXPECT_EQ(outcome, "saved");
        EXPECT_EQ(readBytes(tree.file), old_lines + worked_example_bytes);
        EXPECT_FALSE(fs::exists(fs::symlink_status(heldFileOf(tree))));
    } else {
        EXPECT_EQ(outcome, cannotCreate(tree));
        EXPECT_EQ(tree.snapshot(), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldFileTest,
    ::testing::Values(
        // Even without waiting: the process is gone.
        HolderCase{"EndedProcessOfThisComputer",
                   [] { return std::to_string(endedProcess()) + " " + thisHost() + "\n"; }, 0ms,
                   true},
        HolderCase{"RunningProcessOfThisComputerBeforeTheWaitEnds",
                   [] { return std::to_string(::getpid()) + " " + thisHost() + "\n"; }, 0ms,
                   false},
        HolderCase{"AnotherComputersBeforeTheWaitEnds",
                   [] { return std::string("4242 ordinateur-de-la-salle-b\n"); }, 0ms, false},
        // Its process id may be another program's by now.
        HolderCase{"RunningProcessOfThisComputerAfterTheWholeWait",
                   [] { return std::to_string(::getpid()) + " " + thisHost() + "\n"; }, 200ms,
                   true},
        HolderCase{"AnotherComputersAfterTheWholeWait",
                   [] { return std::string("4242 ordinateur-de-la-salle-b\n"); }, 200ms, true},
        HolderCase{"EmptyAfterTheWholeWait", [] { return std::string(); }, 200ms, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace battues

// Saves of the results file that fail or meet another save: the message, nothing lost on disk,
// a next attempt that succeeds once the obstacle is gone, and no hang whatever stands at the
// file's name.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "results/results_file.h"
#include "results/results_lock.h"
#include "tests/support/child_process.h"
#include "tests/support/overlapping_saves.h"
#include "tests/support/results_tree.h"

namespace battues {
namespace {

namespace fs = std::filesystem;
using namespace battues::testing;
using namespace std::chrono_literals;

// Far longer than any save takes; a save still running then is hanging.
constexpr auto hang_limit = 5s;

// Saves in a child process, so that a save that hangs or reads without end fails the test.
std::string saveInChild(const TempTree& tree) {
    return resultInChildProcess([&] { return saveNormally(tree); }, hang_limit);
}

// A limit far below what /proc/self/maps holds.
constexpr std::size_t tiny_size_limit = 64;

std::string saveInChildUpToTinyLimit(const TempTree& tree) {
    const SaveLimits limits{tiny_size_limit, SaveLimits{}.lock_wait};
    return resultInChildProcess(
        [&] {
            return outcomeOf([&] {
                appendResultsLine(tree.file, workedExampleLine, writeFileAtomically, limits);
            });
        },
        hang_limit);
}

std::string saveWithFailingWriter(const TempTree& tree) {
    const ContentWriter failing = [](const fs::path&, const std::string&) {
        throw ResultsFileError("Erreur d'écriture dans le flux.");
    };
    return outcomeOf([&] { appendResultsLine(tree.file, workedExampleLine, failing); });
}

// Saves in a child process whose files may not grow past the old file's size, with SIGXFSZ
// ignored so the write fails with EFBIG instead of ending the process.
std::string saveUnderFileSizeLimit(const TempTree& tree) {
    const auto limit = static_cast<rlim_t>(fs::file_size(tree.file));
    return resultInChildProcess(
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit size_limit{};
            ::getrlimit(RLIMIT_FSIZE, &size_limit);
            size_limit.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &size_limit);
            return saveNormally(tree);
        },
        hang_limit);
}

std::string stoppedShort(const TempTree&) { return "Erreur d'écriture dans le flux."; }
void nothingToRemove(const TempTree&) {}
void removeFile(const TempTree& tree) { fs::remove(tree.file); }

void linkTo(const TempTree& tree, const fs::path& target) {
    fs::create_directory(tree.folder);
    fs::create_symlink(target, tree.file);
}

void socketAtThePath(const TempTree& tree) {
    fs::create_directory(tree.folder);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = tree.file.string();
    ASSERT_LT(path.size(), sizeof address.sun_path) << "temporary directory too deep";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

struct FailureCase {
    const char* name;
    std::function<void(const TempTree&)> prepare;
    std::function<std::string(const TempTree&)> attempt;
    std::function<std::string(const TempTree&)> expected_message;
    std::function<void(const TempTree&)> remove_obstacle;
    std::string expected_after_retry;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ResultsFileFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ResultsFileFailureTest, ReportsLosesNothingAndTriesAgain) {
    const FailureCase& c = GetParam();
    TempTree tree;
    c.prepare(tree);
    const auto before = tree.snapshot();

    EXPECT_EQ(c.attempt(tree), c.expected_message(tree));
    EXPECT_EQ(tree.snapshot(), before) << "the failed save changed the disk";
    EXPECT_EQ(c.attempt(tree), c.expected_message(tree)) << "a second attempt tries again";

    c.remove_obstacle(tree);
    EXPECT_EQ(saveNormally(tree), "saved");
    EXPECT_EQ(readBytes(tree.file), c.expected_after_retry);
}

std::string manyLines(int count) {
    std::string lines = header_bytes;
    for (int i = 0; i < count; ++i) lines += worked_example_bytes;
    return lines;
}

const std::string first_line_alone = header_bytes + worked_example_bytes;

INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsFileFailureTest,
    ::testing::Values(
        FailureCase{"FolderWhereTheFileShouldBe",
                    [](const TempTree& t) {
                        fs::create_directories(t.file);
                        writeBytes(t.file / "inside", "kept");
                    },
                    saveInChild, cannotOpen, [](const TempTree& t) { fs::remove_all(t.file); },
                    first_line_alone},
        FailureCase{"FifoWhereTheFileShouldBe",
                    [](const TempTree& t) {
                        fs::create_directory(t.folder);
                        ASSERT_EQ(::mkfifo(t.file.c_str(), 0644), 0);
                    },
                    saveInChild, cannotOpen, removeFile, first_line_alone},
        FailureCase{"LinkToAnEndlessDevice",
                    [](const TempTree& t) { linkTo(t, "/dev/zero"); }, saveInChild, cannotOpen,
                    removeFile, first_line_alone},
        FailureCase{"LinkToAFifo",
                    [](const TempTree& t) {
                        fs::create_directory(t.folder);
                        ASSERT_EQ(::mkfifo((t.folder / "fifo").c_str(), 0644), 0);
                        fs::create_symlink("fifo", t.file);
                    },
                    saveInChild, cannotOpen, removeFile, first_line_alone},
        // Each link names the other: nothing plain stands there, so it cannot be opened.
        FailureCase{"LinkLoop",
                    [](const TempTree& t) {
                        fs::create_directory(t.folder);
                        fs::create_symlink("other", t.file);
                        fs::create_symlink(t.file.filename(), t.folder / "other");
                    },
                    saveInChild, cannotOpen,
                    [](const TempTree& t) {
                        fs::remove(t.file);
                        fs::remove(t.folder / "other");
                    },
                    first_line_alone},
        FailureCase{"SocketWhereTheFileShouldBe", socketAtThePath, saveInChild, cannotOpen,
                    removeFile, first_line_alone},
        // Sparse: it takes no room on disk and is refused by its size, unread.
        FailureCase{"FileOverTheSizeLimit",
                    [](const TempTree& t) {
                        folderWithOldLines(t);
                        fs::resize_file(t.file, SaveLimits{}.largest_file_bytes + 1);
                    },
                    saveInChild, cannotOpen, removeFile, first_line_alone},
        // A kernel file that says it is empty and holds kilobytes: only reading finds the limit.
        FailureCase{"LinkToAFileHoldingMoreThanItsSizeSays",
                    [](const TempTree& t) { linkTo(t, "/proc/self/maps"); },
                    saveInChildUpToTinyLimit, cannotOpen, removeFile, first_line_alone},
        FailureCase{"UnreadableFile",
                    [](const TempTree& t) {
                        folderWithOldLines(t);
                        fs::permissions(t.file, fs::perms::owner_write);
                    },
                    saveInChild, cannotOpen,
                    [](const TempTree& t) {
                        fs::permissions(t.file, fs::perms::owner_read, fs::perm_options::add);
                    },
                    old_lines + worked_example_bytes},
        FailureCase{"FileWhereTheFolderShouldBe",
                    [](const TempTree& t) { writeBytes(t.folder, "not a folder"); },
                    saveNormally, cannotCreate, [](const TempTree& t) { fs::remove(t.folder); },
                    first_line_alone},
        FailureCase{"ReadOnlyFile",
                    [](const TempTree& t) {
                        folderWithOldLines(t);
                        fs::permissions(t.file, fs::perms::owner_read | fs::perms::group_read |
                                                    fs::perms::others_read);
                    },
                    saveNormally, cannotCreate,
                    [](const TempTree& t) {
                        fs::permissions(t.file, fs::perms::owner_write, fs::perm_options::add);
                    },
                    old_lines + worked_example_bytes},
        FailureCase{"WriterFailsMidway", folderWithOldLines, saveWithFailingWriter, stoppedShort,
                    nothingToRemove, old_lines + worked_example_bytes},
        FailureCase{"FileSizeLimitReached",
                    [](const TempTree& t) {
                        fs::create_directory(t.folder);
                        writeBytes(t.file, manyLines(100));
                    },
                    saveUnderFileSizeLimit, stoppedShort, nothingToRemove, manyLines(101)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResultsFileFailure, HeaderWrittenAtCreationStaysWhenTheLaterWriteFails) {
    TempTree tree;
    int writes = 0;
    const ContentWriter fails_second_write = [&](const fs::path& file, const std::string& bytes) {
        if (++writes == 2) throw ResultsFileError("Erreur d'écriture dans le flux.");
        writeFileAtomically(file, bytes);
    };
    const auto save = [&] { appendResultsLine(tree.file, workedExampleLine, fails_second_write); };
    EXPECT_EQ(outcomeOf(save), "Erreur d'écriture dans le flux.");
    EXPECT_EQ(readBytes(tree.file), header_bytes);

    EXPECT_EQ(saveNormally(tree), "saved");
    EXPECT_EQ(readBytes(tree.file), first_line_alone);
}

// ---------------------------------------------------------------------------------------------
// Two saves at once.

// Another copy of the program in the middle of its save: a child process that takes the lock,
// holds it until told to go on, then writes `content` (when given) and ends, which lets go.
class OtherSave {
public:
    OtherSave(const TempTree& tree, std::optional<std::string> content)
        : gates_(makeGates()), process_([this, &tree, content] {
              const ResultsLock lock = ResultsLock::acquire(lockFileFor(tree.file), 0ms);
              if (lock.outcome() != LockOutcome::locked) return std::string("not locked");
              char byte = 1;
              if (::write(gates_.held[1], &byte, 1) != 1 || ::read(gates_.go_on[0], &byte, 1) != 1)
                  return std::string("no gate");
              if (content) writeFileAtomically(tree.file, *content);
              return std::string("done");
          }) {
        // The child's ends: once closed here, a child that ends early is seen at once.
        ::close(std::exchange(gates_.held[1], -1));
        ::close(std::exchange(gates_.go_on[0], -1));
    }
    ~OtherSave() {
        ::close(gates_.held[0]);
        ::close(gates_.go_on[1]);
    }
    OtherSave(const OtherSave&) = delete;
    OtherSave& operator=(const OtherSave&) = delete;

    // Whether the child holds the lock now.
    bool holdsTheLock() {
        char byte = 0;
        return ::read(gates_.held[0], &byte, 1) == 1;
    }
    // Lets the child write and end; its outcome, "done" when all went well.
    std::string finish() {
        const char byte = 1;
        if (::write(gates_.go_on[1], &byte, 1) != 1) return "no gate";
        return process_.result(hang_limit);
    }

private:
    struct Gates {
        int held[2] = {-1, -1};
        int go_on[2] = {-1, -1};
    };
    static Gates makeGates() {
        Gates gates;
        if (::pipe(gates.held) != 0 || ::pipe(gates.go_on) != 0) ADD_FAILURE() << "no pipe";
        return gates;
    }

    Gates gates_;
    ChildProcess process_;
};

std::string saveWaitingAtMost(const TempTree& tree, std::chrono::milliseconds wait) {
    const SaveLimits limits{SaveLimits{}.largest_file_bytes, wait};
    return outcomeOf(
        [&] { appendResultsLine(tree.file, workedExampleLine, writeFileAtomically, limits); });
}

TEST(ResultsFileLock, SaveWaitsForTheOtherSaveThenAppendsToWhatItWrote) {
    TempTree tree;
    folderWithOldLines(tree);
    const std::string other_line = "05/03/2024 14:00:00 the other copy's exercise\r\n";
    OtherSave other_save(tree, old_lines + other_line);
    ASSERT_TRUE(other_save.holdsTheLock());

    ChildProcess waiting_save([&] { return saveWaitingAtMost(tree, hang_limit); });
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(other_save.finish(), "done");

    EXPECT_EQ(waiting_save.result(hang_limit), "saved");
    EXPECT_EQ(readBytes(tree.file), old_lines + other_line + worked_example_bytes);
}

TEST(ResultsFileLock, LockHeldPastTheWaitFailsAsAFileThatCannotBeCreatedAndLosesNothing) {
    TempTree tree;
    folderWithOldLines(tree);
    OtherSave other_save(tree, std::nullopt);
    ASSERT_TRUE(other_save.holdsTheLock());
    const auto before = tree.snapshot();

    EXPECT_EQ(saveWaitingAtMost(tree, 100ms), cannotCreate(tree));
    EXPECT_EQ(tree.snapshot(), before);

    EXPECT_EQ(other_save.finish(), "done");
    EXPECT_EQ(saveNormally(tree), "saved");
    EXPECT_EQ(readBytes(tree.file), old_lines + worked_example_bytes);
}

TEST(ResultsFileLock, TwoProgramsSavingAtOnceKeepEveryLineOnce) {
    TempTree tree;
    expectOverlappingSavesKeepEveryLine(tree);
}

// What a pupil, or a program cleaning up, may leave at the name of a lock file.
void folderAt(const fs::path& path) { fs::create_directories(path / "inside"); }
void fifoAt(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }
void linkAt(const fs::path& path) { fs::create_symlink("/dev/null", path); }

TEST(ResultsFileLock, LockFileReplacedByAFolderStillKeepsEveryLineOfOverlappingSaves) {
    TempTree tree;
    fs::create_directories(tree.folder);
    folderAt(lockFileFor(tree.file));
    expectOverlappingSavesKeepEveryLine(tree);
    EXPECT_FALSE(fs::exists(fs::symlink_status(heldFileFor(lockFileFor(tree.file)))));
}

struct NoLockCase {
    const char* name;
    std::function<void(const fs::path&)> block;
};

void PrintTo(const NoLockCase& c, std::ostream* out) { *out << c.name; }

class NoLockTest : public ::testing::TestWithParam<NoLockCase> {};

// Without a lock an overlapping save could lose a line and say it saved: the save says it cannot
// create the file, and nothing is touched.
TEST_P(NoLockTest, SaysItCannotCreateTheFileAndTouchesNothing) {
    TempTree tree;
    folderWithOldLines(tree);
    const fs::path lock_file = lockFileFor(tree.file);
    GetParam().block(lock_file);
    GetParam().block(heldFileFor(lock_file));
    const auto before = tree.snapshot();
    EXPECT_EQ(saveInChild(tree), cannotCreate(tree));
    EXPECT_EQ(tree.snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, NoLockTest,
                         ::testing::Values(NoLockCase{"Folders", folderAt},
                                           NoLockCase{"Fifos", fifoAt},
                                           NoLockCase{"Links", linkAt}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Saves killed midway.

TEST(ResultsFileKilledSave, TemporaryFileOfAKilledSaveIsRemovedByTheNextSave) {
    TempTree tree;
    folderWithOldLines(tree);
    const fs::path leftover = tree.folder / fs::path(u8".Résultats.txt.tmp-4242-17");
    writeBytes(leftover, "half of a new con");

    EXPECT_EQ(saveNormally(tree), "saved");
    EXPECT_EQ(readBytes(tree.file), old_lines + worked_example_bytes);
    const std::set<fs::path> entries(fs::directory_iterator(tree.folder), fs::directory_iterator{});
    EXPECT_EQ(entries, (std::set<fs::path>{tree.file, lockFileFor(tree.file)}));
}

// How many copies of `line` follow the header, or -1 when the content is anything else.
int copiesAfterHeader(const std::string& content, const std::string& line) {
    if (content.empty()) return 0;
    if (!content.starts_with(header_bytes)) return -1;
    const std::size_t rest = content.size() - header_bytes.size();
    if (rest % line.size() != 0) return -1;
    const int copies = static_cast<int>(rest / line.size());
    return content == header_bytes + [&] {
        std::string lines;
        for (int i = 0; i < copies; ++i) lines += line;
        return lines;
    }() ? copies : -1;
}

TEST(ResultsFileKilledSave, KillAtAnyInstantLeavesTheOldOrTheNewContent) {
    constexpr int kills = 40;
    constexpr int longest_delay_us = 20'000;
    const std::string killed_line = "05/03/2024 14:07:09 a save killed at any moment";
    const std::string killed_line_bytes = killed_line + "\r\n";
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay_us(0, longest_delay_us);
    TempTree tree;

    int saved_lines = 0;
    for (int kill = 0; kill < kills; ++kill) {
        ChildProcess saver([&] {
            for (;;) {
                const std::string outcome =
                    outcomeOf([&] { appendResultsLine(tree.file, [&] { return killed_line; }); });
                if (outcome != "saved") return outcome;
            }
        });
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
        ASSERT_EQ(saver.kill(), "") << "the saving child ended on its own";

        const int now_saved = copiesAfterHeader(readBytes(tree.file), killed_line_bytes);
        ASSERT_GE(now_saved, saved_lines) << "after kill " << kill << ": a damaged or shorter file";
        saved_lines = now_saved;
    }
    EXPECT_GT(saved_lines, 0) << "no save ever ended before its kill";

    EXPECT_EQ(saveNormally(tree), "saved");
    std::string expected = header_bytes;
    for (int i = 0; i < saved_lines; ++i) expected += killed_line_bytes;
    EXPECT_EQ(readBytes(tree.file), expected + worked_example_bytes);
    const std::set<fs::path> entries(fs::directory_iterator(tree.folder), fs::directory_iterator{});
    EXPECT_EQ(entries, (std::set<fs::path>{tree.file, lockFileFor(tree.file)}))
        << "a temporary file was left";
}

}  // namespace
}  // namespace battues

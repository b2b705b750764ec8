// The results file's Windows calls: what stands at the file's name (a folder, a read-only file,
// a file another program keeps open, a device's name, what Wine shows of a FIFO, a device or a
// link loop), the lock between two copies of the program held by another process, the atomic
// replacement (the file's attributes kept) and its leftovers, and the text in the ANSI code page.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "results/file_system.h"
#include "results/results_file.h"
#include "results/results_lock.h"
#include "results/windows1252.h"
#include "windows/platform/ansi_code_page.h"
#include "windows/platform/system_error_codes.h"

namespace battues {
namespace {

namespace fs = std::filesystem;

const std::string header = "R\xE9sultat des tests\r\n";
const std::string old_content = header + "05/03/2024 10:00:00 an earlier exercise\r\n";

struct Folder {
    Folder() {
        const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
        path = fs::temp_directory_path() / ("battues-results-" + std::to_string(unique));
        fs::create_directories(path);
        file = path / u8"Résultats.txt";
    }
    ~Folder() {
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
    fs::path file;
};

std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string pathText(const fs::path& file) {
    const std::u8string text = file.u8string();
    return std::string(text.begin(), text.end());
}

// The error message of a save, or "" when it succeeded.
std::string saveError(const fs::path& file, const SaveLimits& limits = {}) {
    try {
        appendResultsLine(file, [] { return std::string("une ligne é"); }, writeFileAtomically, limits);
    } catch (const ResultsFileError& error) {
        return error.what();
    }
    return "";
}

std::vector<std::wstring> namesIn(const fs::path& folder) {
    std::vector<std::wstring> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().native());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(WindowsResultsFile, AFirstSaveWritesTheHeaderAndTheLineInTheAnsiCodePage) {
    Folder folder;
    EXPECT_EQ(saveError(folder.file), "");
    EXPECT_EQ(bytesOf(folder.file), header + "une ligne \xE9\r\n");
    // Beside it only its hidden lock file: no temporary file is left.
    EXPECT_EQ(namesIn(folder.path), (std::vector<std::wstring>{L".R\u00E9sultats.txt.lock", L"R\u00E9sultats.txt"}));
    EXPECT_TRUE(GetFileAttributesW(lockFileFor(folder.file).c_str()) & FILE_ATTRIBUTE_HIDDEN);
}

TEST(WindowsResultsFile, WhatCannotBeReadOrReplacedFailsWithTheMessageAndLosesNothing) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        const char* message;
    };
    const Case cases[] = {
        {"a folder at its name", [](const fs::path& f) { fs::create_directory(f); },
         "Ne peut ouvrir le fichier "},
        {"a read-only file",
         [](const fs::path& f) {
             write(f, old_content);
             SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY);
         },
         "Ne peut créer le fichier "},
    };
    for (const Case& c : cases) {
        Folder folder;
        c.prepare(folder.file);
        EXPECT_EQ(saveError(folder.file), c.message + pathText(folder.file) + ".") << c.what;
        if (fs::is_regular_file(folder.file)) {
            EXPECT_EQ(bytesOf(folder.file), old_content) << c.what;
        }
        EXPECT_EQ(namesIn(folder.path).size(), 2u) << c.what;  // the file and the lock file only
    }
}

// Under Wine, a FIFO, a device or links in a loop at the file's name (tests/windows/
// with_unix_obstacles.sh makes them): a file that cannot be opened, left as it is, and never
// taken for a missing one that a fresh file would replace.
TEST(WindowsResultsFile, WhatIsNoPlainFileAtItsNameCannotBeOpenedAndStaysAsItWas) {
    const wchar_t* root = _wgetenv(L"BATTUES_UNIX_OBSTACLES");
    ASSERT_NE(root, nullptr) << "run this test through tests/windows/with_unix_obstacles.sh";
    for (const wchar_t* kind : {L"fifo", L"zero", L"loop", L"fifo_link"}) {
        const fs::path folder = fs::path(root) / kind;
        const fs::path file = folder / u8"Résultats.txt";
        std::vector<std::wstring> expected_names = namesIn(folder);
        expected_names.push_back(lockFileFor(file).filename().native());
        std::sort(expected_names.begin(), expected_names.end());
        for (int attempt = 1; attempt <= 2; ++attempt)
            EXPECT_EQ(saveError(file), "Ne peut ouvrir le fichier " + pathText(file) + ".")
                << pathText(folder) << ", attempt " << attempt;
        EXPECT_EQ(namesIn(folder), expected_names) << pathText(folder);
    }
}

TEST(WindowsResultsFile, AFileAnotherProgramKeepsOpenIsNotReadUntilItLetsGo) {
    Folder folder;
    write(folder.file, old_content);
    // As a text editor or a spreadsheet may hold it: open, sharing nothing.
    HANDLE other = CreateFileW(folder.file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_EQ(saveError(folder.file), "Ne peut ouvrir le fichier " + pathText(folder.file) + ".");
    CloseHandle(other);
    EXPECT_EQ(bytesOf(folder.file), old_content);
    EXPECT_EQ(saveError(folder.file), "");
    EXPECT_EQ(bytesOf(folder.file), old_content + "une ligne \xE9\r\n");
}

// An export that cannot be written says why in Windows' terms (the summary words the code).
TEST(WindowsResultsFile, AWriteThatFailsGivesWindowsOwnReason) {
    Folder folder;
    write(folder.file, old_content);
    HANDLE other = CreateFileW(folder.file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    struct Case {
        const char* what;
        fs::path file;
        WriteError error;
        DWORD code;
    };
    const Case cases[] = {
        {"a file another program keeps open", folder.file, WriteError::cannot_create, ERROR_SHARING_VIOLATION},
        {"a folder that is not there", folder.path / L"nowhere" / L"bilan.csv", WriteError::cannot_create,
         ERROR_PATH_NOT_FOUND},
        {"a folder at the name", folder.path, WriteError::not_a_regular_file,
         win32::error_directory_not_supported},
    };
    for (const Case& c : cases) {
        const WriteOutcome outcome = writeWholeFile(c.file, {"new"}, StreamTarget::write_into);
        EXPECT_EQ(outcome.error, c.error) << c.what;
        EXPECT_EQ(outcome.systemError, static_cast<int>(c.code)) << c.what;
    }
    CloseHandle(other);
    EXPECT_EQ(bytesOf(folder.file), old_content);
}

TEST(WindowsResultsFile, OnlyAFileOfBoundedSizeIsRead) {
    Folder folder;
    write(folder.file, old_content);
    SaveLimits small;
    small.largest_file_bytes = old_content.size() - 1;
    EXPECT_EQ(saveError(folder.file, small), "Ne peut ouvrir le fichier " + pathText(folder.file) + ".");
    EXPECT_EQ(bytesOf(folder.file), old_content);
    // A device's name is never opened.
    EXPECT_EQ(readRegularFile(L"NUL", 100).error, ReadError::not_a_regular_file);
    EXPECT_EQ(readRegularFile(folder.path / L"COM1.txt", 100).error, ReadError::not_a_regular_file);
}

TEST(WindowsResultsFile, TheReplacementIsAnotherFileAndKilledSavesLeftoversGo) {
    Folder folder;
    write(folder.file, old_content);
    const FileVersion before = fileVersion(folder.file);
    // What a save killed between its write and its move leaves.
    const fs::path leftover = folder.path / L".R\u00E9sultats.txt.tmp-4242-17";
    write(leftover, "half");
    EXPECT_EQ(saveError(folder.file), "");
    EXPECT_FALSE(fs::exists(leftover));
    const FileVersion after = fileVersion(folder.file);
    EXPECT_FALSE(after.sameFile(before));  // moved over it, not written in place
    EXPECT_EQ(after.size, static_cast<std::int64_t>(old_content.size() + 13));
}

TEST(WindowsResultsFile, TheReplacementKeepsTheFilesHiddenAndSystemAttributes) {
    constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const DWORD before : {DWORD{FILE_ATTRIBUTE_HIDDEN}, DWORD{FILE_ATTRIBUTE_SYSTEM},
                               DWORD{FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE},
                               DWORD{FILE_ATTRIBUTE_NORMAL}}) {
        Folder folder;
        write(folder.file, old_content);
        ASSERT_TRUE(SetFileAttributesW(folder.file.c_str(), before));
        ASSERT_EQ(GetFileAttributesW(folder.file.c_str()) & kept, before & kept) << "attributes " << before;
        EXPECT_EQ(saveError(folder.file), "") << "attributes " << before;
        EXPECT_EQ(bytesOf(folder.file), old_content + "une ligne \xE9\r\n") << "attributes " << before;
        // Archive as any write sets it, Hidden and System as they were.
        const DWORD after = GetFileAttributesW(folder.file.c_str());
        EXPECT_EQ(after & (kept | FILE_ATTRIBUTE_ARCHIVE), (before & kept) | FILE_ATTRIBUTE_ARCHIVE)
            << "attributes " << before;
    }
}

// A second copy of the program, holding the lock until told to let go: this test program run
// again with --hold-lock (see main below).
class LockHolder {
public:
    explicit LockHolder(const fs::path& lock_file) {
        const auto unique = std::chrono::steady_clock::now().time_since_epoch().count();
        const std::wstring name = L"battues-lock-" + std::to_wstring(unique);
        locked_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-locked").c_str());
        release_ = CreateEventW(nullptr, TRUE, FALSE, (name + L"-release").c_str());
        wchar_t self[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring command = L"\"" + std::wstring(self) + L"\" --hold-lock \"" +
                               lock_file.native() + L"\" " + name;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &process_) != FALSE;
    }
    ~LockHolder() {
        release();
        if (started_) {
            CloseHandle(process_.hProcess);
            CloseHandle(process_.hThread);
        }
        CloseHandle(locked_);
        CloseHandle(release_);
    }
    bool waitUntilLocked() { return started_ && WaitForSingleObject(locked_, 20000) == WAIT_OBJECT_0; }
    void release() {
        SetEvent(release_);
        if (started_) WaitForSingleObject(process_.hProcess, 20000);
    }

private:
    HANDLE locked_;
    HANDLE release_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

TEST(WindowsResultsFile, ALockHeldByAnotherProcessMakesTheSaveWaitThenFailAndLoseNothing) {
    Folder folder;
    write(folder.file, old_content);
    LockHolder other(lockFileFor(folder.file));
    ASSERT_TRUE(other.waitUntilLocked());
    SaveLimits short_wait;
    short_wait.lock_wait = std::chrono::milliseconds(300);
    EXPECT_EQ(saveError(folder.file, short_wait), "Ne peut créer le fichier " + pathText(folder.file) + ".");
    EXPECT_EQ(bytesOf(folder.file), old_content);
    other.release();
    EXPECT_EQ(saveError(folder.file, short_wait), "");
    EXPECT_EQ(bytesOf(folder.file), old_content + "une ligne \xE9\r\n");
}

TEST(WindowsResultsFile, TheAnsiCodePageIsWindows1252HereAndUnknownCharactersBecomeMarks) {
    ASSERT_EQ(GetACP(), 1252u);
    std::string every_character;
    for (int byte = 0x20; byte <= 0xFF; ++byte) {
        if (byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D) continue;
        every_character += static_cast<char>(byte);
    }
    const std::string utf8 = windows1252ToUtf8(every_character);
    EXPECT_EQ(win32::toAnsiCodePage(utf8), every_character);
    EXPECT_EQ(win32::toAnsiCodePage("\xE2\x99\xAB \xE4\xB8\xAD"), "? ?");  // a note, a Chinese character
    EXPECT_EQ(win32::toAnsiCodePage("\xC3"), "?");  // malformed UTF-8
}

}  // namespace
}  // namespace battues

// With --hold-lock <lock file> <name>: holds the lock until the event <name>-release.
int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--hold-lock") {
        int count = 0;
        wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
        const battues::ResultsLock lock =
            battues::ResultsLock::acquire(std::filesystem::path(wide[2]), std::chrono::milliseconds(0));
        const std::wstring name = wide[3];
        if (lock.outcome() != battues::LockOutcome::locked) return 1;
        SetEvent(OpenEventW(EVENT_MODIFY_STATE, FALSE, (name + L"-locked").c_str()));
        WaitForSingleObject(OpenEventW(SYNCHRONIZE, FALSE, (name + L"-release").c_str()), INFINITE);
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

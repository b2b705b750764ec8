// The results layer's file system calls on Windows: a file's identity, the bounded read of a
// plain file, the atomic write (a file beside it, flushed, moved over it with MoveFileExW), the
// leftovers of killed writes, and where the results file lives. Its error numbers are Win32
// codes (windows_system_error_text.cpp words them).
#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "results/file_system.h"
#include "windows/platform/ansi_code_page.h"
#include "windows/platform/console_text.h"
#include "windows/platform/system_error_codes.h"

namespace battues {

namespace fs = std::filesystem;

namespace {

constexpr int temporary_name_attempts = 100;
constexpr const wchar_t* temporary_marker = L".tmp-";
constexpr std::int64_t nanoseconds_per_file_time_unit = 100;
// FILETIME counts from 1601; the versions only compare, so the epoch does not matter.
constexpr DWORD share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// What the user may have set on the file and a new file would lose. Archive is set on the new
// file anyway, as any write sets it; read-only files are never replaced.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// Closes its handle when it goes out of scope.
class FileHandle {
public:
    // Takes ownership of the handle, which may be a failed one: callers test valid() before they
    // use it.
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, other Windows calls as null; neither
    // may be closed.
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Closes now and tells whether the system accepted it.
    bool close() {
        // The member is reset before the call, so the destructor does not close the handle a
        // second time, even when CloseHandle reports a failure.
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != FALSE;
    }

private:
    HANDLE handle_;
};

// To be read straight after the call that failed, since a later system call may overwrite it.
int lastError() { return static_cast<int>(GetLastError()); }

FileVersion versionOf(const BY_HANDLE_FILE_INFORMATION& info) {
    FileVersion version;
    version.device = info.dwVolumeSerialNumber;
    // Windows hands out 64-bit values as two 32-bit halves. The high one is widened before the
    // shift, or its bits would be lost: high 1 and low 5 give 4294967301. The index identifies a
    // file only together with the volume's serial number.
    version.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    version.size = static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
    const std::uint64_t written =
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    version.modifiedNanoseconds = static_cast<std::int64_t>(written) * nanoseconds_per_file_time_unit;
    return version;
}

ReadError readErrorOf(int error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH: return ReadError::missing;
        // A file that another program holds open in a conflicting way is reported like one the
        // user has no right to read.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return ReadError::access_denied;
        default: return ReadError::read_failed;
    }
}

// A name of the Win32 device namespace ("\\.\COM1", "\\.\pipe\x") or a DOS device ("CON",
// "NUL", "COM1.txt"): opening it may act on a device, so it is refused by its name.
bool namesADevice(const fs::path& file) {
    const std::wstring text = file.native();
    // The path keeps its slashes as they were typed, so both spellings are tested.
    if (text.rfind(L"\\\\.\\", 0) == 0 || text.rfind(L"//./", 0) == 0) return true;
    // The folder and the last extension do not count, nor does the case: C:\data\com1.txt is
    // tested as COM1.
    std::wstring stem = file.stem().native();
    std::transform(stem.begin(), stem.end(), stem.begin(), [](wchar_t c) { return std::towupper(c); });
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (stem == device) return true;
    // Exactly four characters with a digit from 1 to 9, so COM0 and COM10 pass as ordinary names.
    if (stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) &&
        stem[3] >= L'1' && stem[3] <= L'9')
        return true;
    return false;
}

// Temporaries go into the target's own folder, which keeps the final move a rename within one
// volume. A bare file name has an empty parent and means the current folder.
fs::path folderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(L".") : file.parent_path();
}

// For notes.txt this gives .notes.txt.tmp- and the rest of the name follows it.
std::wstring temporaryNamePrefix(const fs::path& target) {
    return L"." + target.filename().native() + temporary_marker;
}

// The file a write replaces: a symbolic link's target, when the name is one.
fs::path finalPathOf(const fs::path& file) {
    // Opening the name follows its links, so the handle stands for the file at the end of them.
    // Asking for attributes only, with full sharing, gets in while other programs use the file. If
    // it cannot be opened, the name is used as given.
    const FileHandle existing(CreateFileW(file.c_str(), FILE_READ_ATTRIBUTES, share_everything,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!existing.valid()) return file;
    std::wstring final_path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(existing.get(), final_path.data(),
                                                       static_cast<DWORD>(final_path.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return file;
        // On success the length leaves out the closing null and is below the buffer's size. When
        // the buffer is too small, it is the size needed, null included, and the loop asks again
        // with more room.
        if (length < final_path.size()) {
            final_path.resize(length);
            return fs::path(final_path);
        }
        final_path.resize(length + 1);
    }
}

// Returns 0 once all the pieces are written in order, otherwise a system error code; what was
// written before the error stays in the file.
int writePieces(HANDLE file, const std::vector<std::string_view>& pieces) {
    for (std::string_view left : pieces) {
        while (!left.empty()) {
            // WriteFile counts in 32 bits, so a large piece goes out in chunks of at most
            // 2147483647 bytes: 5000000000 bytes take at least three calls.
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left.size(), MAXDWORD / 2));
            DWORD written = 0;
            if (!WriteFile(file, left.data(), chunk, &written, nullptr)) return lastError();
            // A write that succeeds with zero bytes would otherwise repeat for ever.
            if (written == 0) return ERROR_DISK_FULL;
            left.remove_prefix(written);
        }
    }
    return 0;
}

// A temporary file that is removed when it goes out of scope, unless it was moved into place.
class TemporaryFile {
public:
    explicit TemporaryFile(fs::path path) : path_(std::move(path)) {}
    ~TemporaryFile() {
        if (!path_.empty()) DeleteFileW(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    const fs::path& path() const { return path_; }
    // To be called once the move has succeeded; the empty path tells the destructor that there is
    // nothing to delete.
    void keep() { path_.clear(); }

private:
    fs::path path_;
};

// Returns an open handle and sets temporary to its path, or returns INVALID_HANDLE_VALUE with an
// empty path. The caller then reads the last error, so no other system call may come between.
HANDLE createTemporary(const fs::path& target, fs::path& temporary) {
    const std::wstring stem = temporaryNamePrefix(target) + std::to_wstring(GetCurrentProcessId()) + L"-";
    const auto start = GetTickCount64();
    for (int attempt = 0; attempt < temporary_name_attempts; ++attempt) {
        temporary = folderOf(target) / (stem + std::to_wstring(start + attempt));
        // CREATE_NEW tests and creates in one step, so two writers cannot end up with the same
        // file. Sharing is 0: nobody else reads or writes it while this handle is open.
        const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        // Only a name already taken is worth another try, with the number one higher; any other
        // error would come back each time.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    temporary.clear();
    return INVALID_HANDLE_VALUE;
}

// Why a move over `target` failed. Windows says "access denied" for a file that another program
// keeps open without letting it be deleted (an editor, a spreadsheet): that is told apart, as
// the teacher then has to close it, not change its rights.
int moveError(const fs::path& target, bool replacing) {
    const int error = lastError();
    if (!replacing || error != ERROR_ACCESS_DENIED) return error;
    const FileHandle probe(CreateFileW(target.c_str(), DELETE, share_everything, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!probe.valid() && GetLastError() == ERROR_SHARING_VIOLATION) return ERROR_SHARING_VIOLATION;
    return error;
}

WriteOutcome replaceAtomically(const fs::path& target, const std::vector<std::string_view>& pieces,
                               bool replacing) {
    fs::path temporary_path;
    FileHandle file(createTemporary(target, temporary_path));
    if (!file.valid()) return {WriteError::cannot_create, lastError()};
    TemporaryFile temporary(temporary_path);
    if (const int error = writePieces(file.get(), pieces); error != 0)
        return {WriteError::stopped_short, error};
    if (!FlushFileBuffers(file.get())) return {WriteError::stopped_short, lastError()};
    if (!file.close()) return {WriteError::stopped_short, lastError()};
    if (replacing) {
        const DWORD old_attributes = GetFileAttributesW(target.c_str());
        if (old_attributes != INVALID_FILE_ATTRIBUTES && (old_attributes & kept_attributes) != 0 &&
            !SetFileAttributesW(temporary.path().c_str(),
                                FILE_ATTRIBUTE_ARCHIVE | (old_attributes & kept_attributes)))
            return {WriteError::cannot_create, lastError()};
    }
    // Over the old file in one step; without it, only where no file has come meanwhile.
    const DWORD how = MOVEFILE_WRITE_THROUGH | (replacing ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(temporary.path().c_str(), target.c_str(), how))
        return {WriteError::cannot_create, moveError(target, replacing)};
    temporary.keep();
    return {};
}

WriteOutcome writeIntoDevice(const fs::path& target, const std::vector<std::string_view>& pieces) {
    const FileHandle file(CreateFileW(target.c_str(), GENERIC_WRITE, share_everything, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return {WriteError::cannot_create, lastError()};
    // A name in device form can still lead to a plain file on disk. It is refused before the first
    // byte, since writing into it here would overwrite it in place.
    if (GetFileType(file.get()) == FILE_TYPE_DISK) return {WriteError::not_a_regular_file, 0};
    if (const int error = writePieces(file.get(), pieces); error != 0)
        return {WriteError::stopped_short, error};
    return {};
}

}  // namespace

// Gives no error: a file that is missing or cannot be queried yields a default FileVersion.
// Directories can be opened too, thanks to the backup flag.
FileVersion fileVersion(const fs::path& path) {
    const FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, share_everything, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file.valid() || !GetFileInformationByHandle(file.get(), &info)) return FileVersion{};
    return versionOf(info);
}

RegularFileContent readRegularFile(const fs::path& file, std::size_t limit, std::size_t headroom) {
    // Tested before any system call gets the name, because opening a device may already act on it.
    if (namesADevice(file)) return failedRead(ReadError::not_a_regular_file, 0);
    const DWORD attributes = GetFileAttributesW(file.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return failedRead(readErrorOf(lastError()), lastError());
    // Without this test a directory would fail at the opening below and be reported as access
    // denied.
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return failedRead(ReadError::is_a_directory, 0);
    if (attributes & FILE_ATTRIBUTE_DEVICE) return failedRead(ReadError::not_a_regular_file, 0);

    // Read while nobody writes it; another program writing it makes the read fail, as it should.
    const FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.valid()) return failedRead(readErrorOf(lastError()), lastError());
    // The name may have come to mean something else since its attributes were read, so the type is
    // checked again on the open handle. The version is taken from the same handle and thus
    // describes the file being read.
    if (GetFileType(handle.get()) != FILE_TYPE_DISK) return failedRead(ReadError::not_a_regular_file, 0);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle.get(), &info)) return failedRead(ReadError::read_failed, lastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return failedRead(ReadError::is_a_directory, 0);
    const FileVersion version = versionOf(info);
    if (static_cast<std::uint64_t>(version.size) > limit) return failedRead(ReadError::too_large, 0);

    RegularFileContent content;
    content.version = version;
    // The spare byte lets the end be seen without growing the buffer: for a file of 100 bytes the
    // first read can fill 100 of 101, and the next asks for 1, gets 0 and ends the loop.
    content.bytes.resize(static_cast<std::size_t>(version.size) + 1);
    std::size_t filled = 0;
    for (;;) {
        // A full buffer means more bytes came than the size announced. It doubles, but to no more
        // than limit + 1, where the extra byte proves the file too large: with a limit of 1000 and
        // an announced 600, it goes from 601 to 1001, and filling that fails.
        if (filled == content.bytes.size()) {
            if (filled > limit) return failedRead(ReadError::too_large, 0);
            content.bytes.resize(std::min(filled * 2, limit + 1));
        }
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(content.bytes.size() - filled, MAXDWORD / 2));
        DWORD got = 0;
        if (!ReadFile(handle.get(), content.bytes.data() + filled, wanted, &got, nullptr))
            return failedRead(ReadError::read_failed, lastError());
        if (got == 0) break;
        filled += got;
    }
    content.bytes.resize(filled);
    // Room for the caller to append up to headroom bytes without the text being copied to a larger
    // block.
    content.bytes.reserve(filled + headroom);
    return content;
}

WriteOutcome writeWholeFile(const fs::path& file, const std::vector<std::string_view>& pieces,
                            StreamTarget streams) {
    if (namesADevice(file)) {
        if (streams == StreamTarget::write_into) return writeIntoDevice(file, pieces);
        return {WriteError::not_a_regular_file, 0};
    }
    const DWORD attributes = GetFileAttributesW(file.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND)
        return {WriteError::cannot_create, lastError()};
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {WriteError::not_a_regular_file, static_cast<int>(win32::error_directory_not_supported)};
    // A read-only file is the user's word that it stays as it is: refused even to an
    // administrator, whom MoveFileExW would let replace it.
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return {WriteError::read_only, ERROR_ACCESS_DENIED};
    return replaceAtomically(exists ? finalPathOf(file) : file, pieces, exists);
}

WriteOutcome writeToStandardOutput(const std::vector<std::string_view>& pieces) {
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (win32::isConsole(output)) {
        // A console shows characters, not bytes: its code page would garble the UTF-8.
        win32::ConsoleWriter console(output);
        for (std::string_view piece : pieces)
            if (!console.write(piece)) return {WriteError::stopped_short, lastError()};
        return {};
    }
    if (const int error = writePieces(output, pieces); error != 0)
        return {WriteError::stopped_short, error};
    return {};
}

void removeLeftoverTemporaries(const fs::path& file) {
    // Resolved as for a write, since the temporaries lie beside the link's target and carry its
    // name.
    const fs::path target = finalPathOf(file);
    const fs::path pattern = folderOf(target) / (temporaryNamePrefix(target) + L"*");
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        // A file that cannot be deleted is passed over without a report, among them a temporary
        // that another process still holds open for writing.
        DeleteFileW((folderOf(target) / found.cFileName).c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

std::string resultsFileText(std::string_view utf8) { return win32::toAnsiCodePage(utf8); }

// Where the program has always kept its results: C:\Solfanterra\Résultats.txt.
fs::path defaultResultsFile() { return fs::path(u8"C:\\Solfanterra\\Résultats.txt"); }

}  // namespace battues

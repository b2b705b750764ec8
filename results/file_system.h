#pragma once
// What the results layer asks of the operating system, behind one platform-neutral header: a
// file's identity, the bounded read of a regular file, the atomic write (through links, flushed
// to disk), the leftovers of killed writes, and where the results file lives. The POSIX calls
// are in posix_file_system.cpp; the lock between saves is results_lock.h.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace battues {

// Which file a path names, and which version of it.
struct FileVersion {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;  // -1: nothing could be seen at the path
    std::int64_t modifiedNanoseconds = 0;

    bool operator==(const FileVersion&) const = default;
    // The same file, whatever path reached it (a link, a folder reached twice).
    bool sameFile(const FileVersion& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The version of what `path` names, links followed.
FileVersion fileVersion(const std::filesystem::path& path);

enum class ReadError {
    none,
    missing,             // nothing at the path, or a link to nothing
    access_denied,       // no right to read it, or to cross a folder on the way
    is_a_directory,
    not_a_regular_file,  // a FIFO, a device or a socket: never opened
    too_large,           // more bytes than the limit
    read_failed,         // any other failure to open or read; systemError tells
};

struct RegularFileContent {
    ReadError error = ReadError::none;
    int systemError = 0;  // the system's error number behind `error`, when it has one
    std::string bytes;    // the whole file when error is none, else empty
    FileVersion version;  // of the file that was read
};

// The content of a read that failed.
inline RegularFileContent failedRead(ReadError error, int system_error) {
    RegularFileContent content;
    content.error = error;
    content.systemError = system_error;
    return content;
}

// Reads `file` (a symbolic link is followed) when it is a regular file of at most `limit` bytes,
// reading at most limit + 1 bytes to find out, so a file that grows while it is read, or holds
// more than its size says, is still bounded. Never waits: a FIFO or a device is refused, and
// never opened by its path (opening one may act on it). `headroom` bytes are reserved past the
// content, so that appending a line does not copy it.
RegularFileContent readRegularFile(const std::filesystem::path& file, std::size_t limit,
                                   std::size_t headroom = 0);

// What a write does with a FIFO or a character device at the name.
enum class StreamTarget {
    refuse,      // a results file must be a regular file
    write_into,  // an export: the teacher named a pipe, a terminal or /dev/null on purpose
};

enum class WriteError {
    none,
    cannot_create,       // the temporary file, the rename or the stream could not be had
    not_a_regular_file,  // a directory, a block device, a socket, or a stream refused
    read_only,           // a regular file that nobody may write, refused even to root
    stopped_short,       // writing or flushing failed midway
};

struct WriteOutcome {
    WriteError error = WriteError::none;
    int systemError = 0;  // the system's error number behind `error`, when it has one
    bool ok() const { return error == WriteError::none; }
};

// Writes `pieces`, one after the other, as the whole new content of `file`. Symbolic links are
// followed, dangling ones included: the link stays, its target gets the content. A regular file,
// or none, is replaced atomically: a temporary file beside it, flushed to disk, renamed over it
// with the old file's rights and owner, the folder flushed; on failure the old file is as it was
// and no temporary file remains. A FIFO (which needs a reader) or a character device is written
// into as a stream when `streams` says so. Nothing is ever created where a device, a FIFO or a
// link stood, and a name as long as the file system takes gets a temporary name that fits.
WriteOutcome writeWholeFile(const std::filesystem::path& file,
                            const std::vector<std::string_view>& pieces,
                            StreamTarget streams = StreamTarget::refuse);

// Writes `pieces` to the standard output.
WriteOutcome writeToStandardOutput(const std::vector<std::string_view>& pieces);

// Removes the temporary files that writes killed midway left beside `file` (its links
// followed). Call it only while holding the file's lock, so that none belongs to a write in
// progress.
void removeLeftoverTemporaries(const std::filesystem::path& file);

// A text of the program (UTF-8) in the results file's bytes: Windows-1252 on Linux, so that a
// file passes between the systems as it is; the ANSI code page on Windows (Windows-1252 on
// Western systems), as the system's own programs write their text. A character it cannot hold
// becomes "?".
std::string resultsFileText(std::string_view utf8);

// Where this system keeps the results file: $HOME/Solfanterra/Résultats.txt on Linux (the
// name UTF-8 on disk; the user database's home when HOME is unset).
std::filesystem::path defaultResultsFile();

}  // namespace battues

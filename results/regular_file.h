#pragma once
// Loading a results file whole: only a regular file, and never more than a set size.

#include <cstddef>
#include <filesystem>
#include <string>

namespace battues {

enum class ReadError {
    none,
    cannot_open,         // missing, no right to read it, or reading failed midway
    not_a_regular_file,  // a directory, a FIFO, a device or a socket
    too_large,           // more bytes than the limit
};

struct RegularFileContent {
    ReadError error = ReadError::none;
    std::string bytes;  // the whole file when error is none, else empty
};

// Reads `file` (a symbolic link is followed) when it is a regular file of at most `limit` bytes,
// reading at most limit + 1 bytes to find out. Never waits: a FIFO or a device is refused, and
// never opened by its path. `headroom` bytes are reserved past the content, so that appending
// a line does not copy it.
RegularFileContent readRegularFile(const std::filesystem::path& file, std::size_t limit,
                                   std::size_t headroom);

}  // namespace battues

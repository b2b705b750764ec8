#include "results/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "results/file_descriptor.h"

namespace battues {

namespace {

RegularFileContent failed(ReadError error) { return RegularFileContent{error, {}}; }

}  // namespace

RegularFileContent readRegularFile(const std::filesystem::path& file, std::size_t limit,
                                   std::size_t headroom) {
    // Opening a device can act on it (a tape rewinds, a watchdog arms), so what is not a regular
    // file by its path is refused unopened. The descriptor is checked again below, since the
    // path may be changed in between.
    struct stat by_path {};
    if (::stat(file.c_str(), &by_path) != 0) return failed(ReadError::cannot_open);
    if (!S_ISREG(by_path.st_mode)) return failed(ReadError::not_a_regular_file);

    // O_NONBLOCK: a FIFO put there in between must not wait for a writer that never comes.
    const Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return failed(ReadError::cannot_open);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return failed(ReadError::cannot_open);
    if (!S_ISREG(info.st_mode)) return failed(ReadError::not_a_regular_file);
    const auto size = static_cast<std::size_t>(info.st_size);
    if (size > limit) return failed(ReadError::too_large);

    // Sized from fstat so that a usual file is read in one call. Reading goes on to the end, so
    // what another program appended meanwhile is taken too, and a file holding more than its
    // size says (some kernel files say 0) is still cut at the limit.
    RegularFileContent content;
    content.bytes.resize(size + 1);
    std::size_t filled = 0;
    for (;;) {
        if (filled == content.bytes.size()) {
            if (filled > limit) return failed(ReadError::too_large);
            content.bytes.resize(std::min(filled * 2, limit + 1));
        }
        const ssize_t got =
            ::read(fd.get(), content.bytes.data() + filled, content.bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return failed(ReadError::cannot_open);
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    content.bytes.resize(filled);
    content.bytes.reserve(filled + headroom);
    return content;
}

}  // namespace battues

// The reasons of errno values, as the C library words them.
#include <cerrno>
#include <cstring>

#include "results/system_error_text.h"

namespace battues {

SystemErrorKind systemErrorKind(int system_error) {
    switch (system_error) {
        case EACCES:
        case EPERM: return SystemErrorKind::access_denied;
        case EISDIR: return SystemErrorKind::is_a_directory;
        case ENXIO: return SystemErrorKind::pipe_without_reader;
        default: return SystemErrorKind::other;
    }
}

std::string systemErrorText(int system_error) { return std::strerror(system_error); }

}  // namespace battues

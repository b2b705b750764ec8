// Preloaded into a test (LD_PRELOAD), makes every fcntl record lock fail with ENOLCK, as on an
// NFS share mounted without a lock service; every other fcntl call goes to the kernel as it is.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>

namespace {

bool isRecordLock(int command) {
    switch (command) {
    case F_GETLK:
    case F_SETLK:
    case F_SETLKW:
#ifdef F_OFD_SETLK
    case F_OFD_GETLK:
    case F_OFD_SETLK:
    case F_OFD_SETLKW:
#endif
        return true;
    default: return false;
    }
}

// Every fcntl argument fits in a pointer on Linux, as the C library's own fcntl reads it.
int fcntlWithoutRecordLocks(int fd, int command, void* argument) {
    if (isRecordLock(command)) {
        errno = ENOLCK;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fcntl, fd, command, argument));
}

}  // namespace

extern "C" int fcntl(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return fcntlWithoutRecordLocks(fd, command, argument);
}

extern "C" int fcntl64(int fd, int command, ...) {
    va_list arguments;
    va_start(arguments, command);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    return fcntlWithoutRecordLocks(fd, command, argument);
}

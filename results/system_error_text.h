#pragma once
// The reason behind a failed system call, for the messages that name it. The number is the
// system's own: errno on Linux, a Win32 error code on Windows (results/file_system.h and the
// summary's listings keep it so); each platform says what it means.

#include <string>

namespace battues {

// What a few reasons mean to the messages, which say more for them.
enum class SystemErrorKind {
    other,
    access_denied,        // no right to it
    is_a_directory,       // a folder where a file was named
    pipe_without_reader,  // a pipe that no program reads
};

SystemErrorKind systemErrorKind(int system_error);

// The reason as a short phrase, in the program's French where it has one: the C library's
// words on Linux, the program's own text for the usual Windows failures and Windows' own
// words for the others, never a C library's name for a Windows code.
std::string systemErrorText(int system_error);

}  // namespace battues

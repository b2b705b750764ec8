#pragma once
// The program's UTF-8 text on a Windows console. A console shows bytes through its code page,
// whatever the program meant; WriteConsoleW gives it the characters themselves (UTF-16). A
// standard stream redirected to a file or a pipe stays a stream of UTF-8 bytes.

#include <windows.h>

#include <iosfwd>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace battues::win32 {

// Whether `handle` is a console's screen, not a file or a pipe.
bool isConsole(HANDLE handle);

// Writes UTF-8 to a console, whole characters at a time: the first bytes of a character that
// the text cuts wait for the rest in the next write. Malformed bytes show as U+FFFD.
class ConsoleWriter {
public:
    explicit ConsoleWriter(HANDLE console) : console_(console) {}
    // False when the console refused the text; GetLastError() tells why.
    bool write(std::string_view utf8);

private:
    HANDLE console_;
    std::string pending_;  // the start of a character still cut
};

// A stream buffer that writes to a console through ConsoleWriter.
class ConsoleStreamBuffer : public std::streambuf {
public:
    explicit ConsoleStreamBuffer(HANDLE console);

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool writeBuffered();

    ConsoleWriter writer_;
    char buffer_[1024];
};

// For its lifetime, std::cout and std::cerr write through WriteConsoleW when their handle is a
// console; redirected ones are left as they are. Put it first in main: it flushes and gives the
// streams back their own buffers when it ends.
class ConsoleStandardStreams {
public:
    ConsoleStandardStreams();
    ~ConsoleStandardStreams();
    ConsoleStandardStreams(const ConsoleStandardStreams&) = delete;
    ConsoleStandardStreams& operator=(const ConsoleStandardStreams&) = delete;

private:
    struct Replaced {
        std::ostream* stream;
        std::streambuf* previous;  // given back at the end
        std::unique_ptr<ConsoleStreamBuffer> buffer;
    };
    Replaced replaced_[2];
};

}  // namespace battues::win32

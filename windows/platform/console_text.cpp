#include "windows/platform/console_text.h"

#include <algorithm>
#include <iostream>

#include "windows/platform/utf16.h"

namespace battues::win32 {

namespace {

// Characters handed to WriteConsoleW at once: older consoles refuse much larger writes.
constexpr std::size_t console_chunk = 8192;

// How many bytes at the end of `text` begin a character whose other bytes are not there yet.
std::size_t cutCharacterBytes(std::string_view text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t length = byte >= 0xF8 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool writeUtf16(HANDLE console, std::wstring_view text) {
    while (!text.empty()) {
        std::size_t count = std::min(text.size(), console_chunk);
        // A pair of surrogates goes in one write.
        if (count < text.size() && IS_HIGH_SURROGATE(text[count - 1])) --count;
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data(), static_cast<DWORD>(count), &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
        text.remove_prefix(written);
    }
    return true;
}

}  // namespace

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

bool ConsoleWriter::write(std::string_view utf8) {
    std::string text = std::move(pending_);
    pending_.clear();
    text.append(utf8);
    const std::size_t cut = cutCharacterBytes(text);
    pending_.assign(text, text.size() - cut, cut);
    text.resize(text.size() - cut);
    return writeUtf16(console_, toUtf16(text));
}

ConsoleStreamBuffer::ConsoleStreamBuffer(HANDLE console) : writer_(console) {
    setp(buffer_, buffer_ + sizeof buffer_);
}

bool ConsoleStreamBuffer::writeBuffered() {
    const std::string_view text(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    setp(buffer_, buffer_ + sizeof buffer_);
    return writer_.write(text);
}

ConsoleStreamBuffer::int_type ConsoleStreamBuffer::overflow(int_type c) {
    if (!writeBuffered()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int ConsoleStreamBuffer::sync() { return writeBuffered() ? 0 : -1; }

ConsoleStandardStreams::ConsoleStandardStreams()
    : replaced_{{&std::cout, nullptr, nullptr}, {&std::cerr, nullptr, nullptr}} {
    const DWORD handles[] = {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (std::size_t i = 0; i < std::size(handles); ++i) {
        const HANDLE handle = GetStdHandle(handles[i]);
        if (!isConsole(handle)) continue;
        Replaced& stream = replaced_[i];
        stream.stream->flush();
        stream.buffer = std::make_unique<ConsoleStreamBuffer>(handle);
        stream.previous = stream.stream->rdbuf(stream.buffer.get());
    }
}

ConsoleStandardStreams::~ConsoleStandardStreams() {
    for (Replaced& stream : replaced_) {
        if (!stream.buffer) continue;
        stream.stream->flush();
        stream.stream->rdbuf(stream.previous);
    }
}

}  // namespace battues::win32

/*
 * Converts UTF-8 to the system's ANSI code page by way of UTF-16, asking Windows first for the
 * length and then for the bytes.
 */
#include "windows/platform/ansi_code_page.h"

#include <windows.h>

#include "windows/platform/utf16.h"

namespace battues::win32 {

namespace {
constexpr char unconvertible_mark = '?';
}  // namespace

std::string toAnsiCodePage(std::string_view utf8) {
    // Malformed UTF-8 comes back as U+FFFD, which no ANSI code page has.
    const std::wstring wide = toUtf16(utf8);
    if (wide.empty()) return {};
    const UINT code_page = GetACP();
    // WideCharToMultiByte rejects this flag and a replacement character for UTF-8, so that code
    // page needs its own way out.
    if (code_page == CP_UTF8) return toUtf8(wide);
    const int size = static_cast<int>(wide.size());
    const char mark[] = {unconvertible_mark, '\0'};
    // Both calls must take the same flags and mark, or the length may not fit.
    const int length = WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size,
                                           nullptr, 0, mark, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(code_page, WC_NO_BEST_FIT_CHARS, wide.data(), size, text.data(), length,
                        mark, nullptr);
    return text;
}

}  // namespace battues::win32

#pragma once
// UTF-8, the program's text everywhere, to and from UTF-16, the text of Windows' own calls.

#include <string>
#include <string_view>

namespace battues::win32 {

// Malformed UTF-8 becomes U+FFFD.
std::wstring toUtf16(std::string_view utf8);
// An unpaired surrogate becomes U+FFFD.
std::string toUtf8(std::wstring_view utf16);

}  // namespace battues::win32

#pragma once
// Text conversion for the results file, whose content is Windows-1252 on every system. Std only.

#include <string>
#include <string_view>

namespace battues {

// The UTF-8 text in Windows-1252 bytes; a character Windows-1252 cannot hold, or a byte that
// is not valid UTF-8, becomes "?".
std::string utf8ToWindows1252(std::string_view utf8);

// The Windows-1252 bytes as UTF-8; the five bytes Windows-1252 leaves undefined become U+FFFD.
std::string windows1252ToUtf8(std::string_view bytes);
// The same, appended to `out` (so that a caller can keep one buffer for many lines).
void windows1252AppendUtf8(std::string_view bytes, std::string& out);

}  // namespace battues

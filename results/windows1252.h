#pragma once
// Text conversion for the results file, whose content is Windows-1252 on every system.

#include <string>
#include <string_view>

namespace battues {

// The UTF-8 text in Windows-1252 bytes; a character Windows-1252 cannot hold, or a byte that
// is not valid UTF-8, becomes "?". Throws std::system_error when the C library has no
// Windows-1252 converter.
std::string utf8ToWindows1252(std::string_view utf8);

// The Windows-1252 bytes as UTF-8; the five bytes Windows-1252 leaves undefined become U+FFFD.
std::string windows1252ToUtf8(std::string_view bytes);
// The same, appended to `out` (so that a caller can keep one buffer for many lines).
void windows1252AppendUtf8(std::string_view bytes, std::string& out);

// Whether the bytes are well-formed UTF-8 (a results file saved again by an editor that wrote
// UTF-8 is read as such).
bool isWellFormedUtf8(std::string_view bytes);

}  // namespace battues

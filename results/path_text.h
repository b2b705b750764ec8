#pragma once
// A path as UTF-8 text, for what shows it: messages, the summary's window and its CSV. A Linux
// name is bytes, which need not be UTF-8 (a folder named on an old Latin-1 system). Std only.

#include <filesystem>
#include <string>
#include <string_view>

namespace battues {

struct PathText {
    std::string utf8;     // valid UTF-8; what was not is U+FFFD
    bool wasUtf8 = true;  // false when a byte of the name had to be replaced
};

PathText pathText(const std::filesystem::path& path);

// pathText(path).utf8.
std::string utf8PathText(const std::filesystem::path& path);

// A path from text given as UTF-8 (a command line's, a folder listing's): the bytes as they are
// on Linux (which need not be UTF-8), converted to UTF-16 on Windows. A path built from a plain
// std::string would read it in the ANSI code page there.
std::filesystem::path pathFromUtf8(std::string_view utf8);

// The name's own bytes on Linux (a Latin-1 name stays Latin-1); UTF-8 on Windows.
std::string nativeBytes(const std::filesystem::path& path);

}  // namespace battues

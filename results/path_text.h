#pragma once
// A path as UTF-8 text, for what shows it: messages, the summary's window and its CSV. A Linux
// name is bytes, which need not be UTF-8 (a folder named on an old Latin-1 system). Std only.

#include <filesystem>
#include <string>

namespace battues {

struct PathText {
    std::string utf8;     // valid UTF-8; what was not is U+FFFD
    bool wasUtf8 = true;  // false when a byte of the name had to be replaced
};

PathText pathText(const std::filesystem::path& path);

// pathText(path).utf8.
std::string utf8PathText(const std::filesystem::path& path);

}  // namespace battues

#include "results/path_text.h"

#include <type_traits>


#include "results/utf8_text.h"

namespace battues {

namespace {

// A name as its system keeps it: bytes on Linux, UTF-16 on Windows. Only the branch of the
// system's own kind is compiled, this being a template.
template <typename Native>
PathText textOf(const Native& native, const std::filesystem::path& path) {
    if constexpr (std::is_same_v<Native, std::string>) {
        if (isWellFormedUtf8(native)) return {native, true};
        return {validUtf8(native), false};
    } else {
        // UTF-16: the library converts it, and refuses an unpaired surrogate.
        try {
            const std::u8string text = path.u8string();
            return {std::string(text.begin(), text.end()), true};
        } catch (const std::exception&) {
            std::string replaced;
            appendUtf8(replaced, replacement_character);
            return {replaced, false};
        }
    }
}

}  // namespace

PathText pathText(const std::filesystem::path& path) { return textOf(path.native(), path); }

std::string utf8PathText(const std::filesystem::path& path) { return pathText(path).utf8; }

std::filesystem::path pathFromUtf8(std::string_view utf8) {
    // char8_t text: copied as it is on Linux, converted from UTF-8 on Windows.
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string nativeBytes(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        return path.string();
    } else {
        return pathText(path).utf8;
    }
}

}  // namespace battues

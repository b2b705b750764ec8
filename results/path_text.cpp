#include "results/path_text.h"

#include <type_traits>

#include "results/utf8_text.h"

namespace battues {

PathText pathText(const std::filesystem::path& path) {
    if constexpr (std::is_same_v<std::filesystem::path::value_type, char>) {
        const std::string& bytes = path.native();
        if (isWellFormedUtf8(bytes)) return {bytes, true};
        return {validUtf8(bytes), false};
    } else {
        // UTF-16 names: the library converts them, and refuses an unpaired surrogate.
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

std::string utf8PathText(const std::filesystem::path& path) { return pathText(path).utf8; }

}  // namespace battues

#pragma once
// The lines of a results file's bytes, as the save and the summary both split them: a line ends
// at CR LF, at a lone CR or at a lone LF; a last line without a break still counts; an empty
// text has no line. The bytes of a line are taken as they are, whatever they hold. Std only.

#include <cstring>
#include <string_view>

namespace battues {

struct SplitLine {
    std::string_view text;       // without its break
    std::string_view lineBreak;  // "\r\n", "\r", "\n", or empty for a last line without one
};

class LineSplitter {
public:
    explicit LineSplitter(std::string_view bytes)
        : position_(bytes.data()), end_(bytes.data() + bytes.size()), next_lf_(nullptr) {}

    // The next line; false once every line was given.
    bool next(SplitLine& line) {
        if (position_ == end_) return false;
        // The next LF is kept between calls: a file of lone CR breaks would otherwise be scanned
        // to its end once per line.
        if (next_lf_ == nullptr || next_lf_ < position_) {
            const void* lf = std::memchr(position_, '\n', static_cast<std::size_t>(end_ - position_));
            next_lf_ = lf != nullptr ? static_cast<const char*>(lf) : end_;
        }
        const auto* cr = static_cast<const char*>(
            std::memchr(position_, '\r', static_cast<std::size_t>(next_lf_ - position_)));
        const char* text_end = cr != nullptr ? cr : next_lf_;
        std::size_t break_length = 0;
        if (cr != nullptr)
            break_length = cr + 1 < end_ && cr[1] == '\n' ? 2 : 1;
        else if (next_lf_ != end_)
            break_length = 1;
        line.text = std::string_view(position_, static_cast<std::size_t>(text_end - position_));
        line.lineBreak = std::string_view(text_end, break_length);
        position_ = text_end + break_length;
        return true;
    }

private:
    const char* position_;
    const char* end_;
    const char* next_lf_;  // the next LF at or after position_, end_ when none; null: not looked for
};

}  // namespace battues

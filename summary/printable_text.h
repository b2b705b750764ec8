#pragma once
// Text from a pupil's folder made safe to show: a file or folder name, a line's excerpt. On a
// terminal an escape sequence in a name could move the cursor, rewrite what the teacher reads or
// worse, so every control character becomes "?", as do the invisible tag characters.

#include <string>
#include <string_view>

namespace battues::summary {

// True for what a reader cannot see and a terminal or a page may act on: the C0 and C1
// controls, DEL and the tag characters U+E0000 to U+E007F.
bool isHiddenCharacter(char32_t code);

// The text as valid UTF-8 (bytes that are not become U+FFFD) with the C0 and C1 controls, DEL
// and the tag characters U+E0000 to U+E007F each replaced by "?".
std::string printableText(std::string_view text);

}  // namespace battues::summary

#pragma once
// Text from a pupil's folder made safe inside a web page: a file or folder name, a line's
// excerpt, an exercise's name. Std only.

#include <string>
#include <string_view>

namespace battues::summary {

// The text as valid UTF-8 for an element's content or a quoted attribute: & < > " ' as
// entities, bytes that are not UTF-8 and the control characters (C0, DEL, C1) and invisible tag
// characters each shown as U+FFFD, so that nothing in a name can close a tag or hide itself.
std::string htmlText(std::string_view text);

// Appends htmlText(text) to `out`.
void appendHtmlText(std::string& out, std::string_view text);

}  // namespace battues::summary

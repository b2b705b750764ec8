#pragma once
// Texts in the Windows ANSI code page, the system's code page for programs that are not
// Unicode (its "language for non-Unicode programs": Windows-1252 on French and other Western
// systems), in which the results file holds its text.

#include <string>
#include <string_view>

namespace battues::win32 {

// The UTF-8 text in the ANSI code page; a character the code page lacks, or a byte that is not
// valid UTF-8, becomes "?" (never a look-alike). Where the code page is UTF-8, the text as it is.
std::string toAnsiCodePage(std::string_view utf8);

}  // namespace battues::win32

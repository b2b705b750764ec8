#pragma once
// Month names in a written date: the abbreviations and full names Windows and the C library
// write in English, French and German ("Jan", "janv.", "févr.", "Mär", "déc."), in UTF-8 or in
// a results file's Windows-1252 bytes alike, in any case. Std only.

#include <string_view>

namespace battues {

// The month (1 to 12) the word names, its trailing dots left out; 0 when it names none.
int monthOfName(std::string_view word);

}  // namespace battues

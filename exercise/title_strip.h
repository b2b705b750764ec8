#pragma once
// The title strip along the window's top edge: the program's title, followed for a teacher's
// exercise by its name ("Reconnaissance auditive de battues — Débutants"), cut with an
// ellipsis where the strip would run past the frame.

#include <functional>
#include <string>

#include "exercise/exercise_settings.h"

namespace battues {

// The width in pixels of a UTF-8 text in the strip's font, as the window draws it.
using TextWidth = std::function<int(const std::string& utf8)>;

// The strip's text for `settings`, at most `room` pixels wide: a name too long for it loses
// characters from its end, in favour of "…"; the program's title itself is never cut.
std::string titleStripText(const ExerciseSettings& settings, int room, const TextWidth& width);

}  // namespace battues

#pragma once
// The conductor's beat patterns, as the baton's path in a unit frame: the down-stroke runs from
// (0, 0) to (0, 1), y pointing down, and the other strokes swing out to either side of it.
#include <QPainterPath>
#include <vector>

namespace battues::board {

/// The strokes of the pattern with the given number of beats (1 to 4), one path per beat, each
/// ending where its beat falls. One beat is a closed upright oval that starts and ends at its bottom.
std::vector<QPainterPath> beatPatternStrokes(int beats);

}  // namespace battues::board

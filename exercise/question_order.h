#pragma once
#include <cstdint>

#include "common/uniform_draw.h"
#include "exercise/score_record.h"

namespace battues {

// Fills slots 1..count of `ordre` with a random arrangement of 1..count (the rest hold 100)
// and sets `rang` to 1. Each value, in increasing order, draws a start slot from `draw`; a
// draw equal to the previous one is refused and drawn again; the value goes to the first
// empty slot from there upward, slot `count` wrapping to slot 1.
// `count` must lie between 0 and 40.
void permute(std::int32_t count, QuestionOrder& ordre, std::int32_t& rang, UniformDraw& draw);

}  // namespace battues

#pragma once
#include <cstdint>
#include <vector>

#include "common/uniform_draw.h"
#include "exercise/score_record.h"

namespace battues {

// Fills slots 1..count of `ordre` with a random arrangement of 1..count (the rest hold 100)
// and sets `rang` to 1. Each value, in increasing order, draws a start slot from `draw`; a
// draw equal to the previous one is refused and drawn again; the value goes to the first
// empty slot from there upward, slot `count` wrapping to slot 1.
// `count` must lie between 0 and 40.
void permute(std::int32_t count, QuestionOrder& ordre, std::int32_t& rang, UniformDraw& draw);

// One round of a teacher's set: fills slots 1..n of `ordre` with the n metres of `battues`
// (1..30 each, n from 1 to 30) in an order drawn from `draw`, each order equally likely among
// those allowed, empties the others (100) and sets `rang` to 1. When n > 1 the round never
// starts with `previous`, the metre asked last (0: none yet), so no metre is asked twice running.
void shuffleRound(const std::vector<std::int32_t>& battues, std::int32_t previous,
                  QuestionOrder& ordre, std::int32_t& rang, UniformDraw& draw);

}  // namespace battues

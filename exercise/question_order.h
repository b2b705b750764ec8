#pragma once
#include <cstdint>

#include "common/clock.h"
#include "exercise/score_record.h"

namespace battues {

// Fills slots 1..count of `ordre` with a random arrangement of 1..count (the rest hold 100)
// and sets `rang` to 1. Each value is drawn a start slot with the clock-seeded draw; a draw
// equal to the previous one is refused, so the build spins until the clock reading moves on.
// `count` must lie between 0 and 40.
void permute(std::int32_t count, QuestionOrder& ordre, std::int32_t& rang, Clock& clock);

}  // namespace battues

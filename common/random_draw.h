#pragma once
#include <cstdint>

#include "common/clock.h"

namespace battues {

// One step of the generator from a seed: seed := seed * 134775813 + 1 (32 bits), outcome the
// high 32 bits of seed * n. Exposed for tests; the program always goes through clockSeededDraw.
int drawFromSeed(std::uint32_t seed, int n);

// The clock-seeded random draw over n outcomes (0..n-1): reseeded from the UTC time of day in
// milliseconds just before the draw, so two draws at the same clock reading give the same outcome.
int clockSeededDraw(Clock& clock, int n);

}  // namespace battues

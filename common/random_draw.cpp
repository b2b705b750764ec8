#include "common/random_draw.h"

namespace battues {

namespace {
constexpr std::uint32_t multiplier = 134775813;
}

int drawFromSeed(std::uint32_t seed, int n) {
    seed = seed * multiplier + 1u;
    const std::uint64_t product = static_cast<std::uint64_t>(seed) * static_cast<std::uint32_t>(n);
    return static_cast<int>(product >> 32);
}

int clockSeededDraw(Clock& clock, int n) {
    return drawFromSeed(static_cast<std::uint32_t>(clock.utcMillisecondsOfDay()), n);
}

}  // namespace battues

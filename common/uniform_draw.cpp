#include "common/uniform_draw.h"

#include <chrono>

namespace battues {

int SeededDraw::draw(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

std::uint64_t entropySeed() {
    std::random_device entropy;
    const std::uint64_t high = entropy();
    const std::uint64_t low = entropy();
    const auto ticks = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    // The multiplier spreads the clock's low bits, which change fastest, over the whole seed.
    constexpr std::uint64_t spread = 0x9E3779B97F4A7C15ull;
    return ((high << 32) | low) ^ (ticks * spread);
}

}  // namespace battues

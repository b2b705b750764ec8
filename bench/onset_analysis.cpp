#include "bench/onset_analysis.h"

#include <algorithm>
#include <cmath>

namespace battues::bench {

namespace {
// Above this the signal is a note, not the noise floor of a 16-bit or float path (-50 dBFS).
constexpr float sound_floor = 0.003f;
// How much above the previous note's tail a sample must rise to count as the new note.
constexpr float tail_margin = 1.5f;

}  // namespace

std::optional<std::size_t> findOnset(const std::vector<float>& samples, std::size_t from,
                                     std::size_t to, std::size_t baseline_length) {
    to = std::min(to, samples.size());
    if (from >= to) return std::nullopt;
    float tail = 0;
    for (std::size_t i = from > baseline_length ? from - baseline_length : 0; i < from; ++i)
        tail = std::max(tail, std::fabs(samples[i]));
    const float threshold = tail * tail_margin + sound_floor;
    for (std::size_t i = from; i < to; ++i)
        if (std::fabs(samples[i]) > threshold) return i;
    return std::nullopt;
}

}  // namespace battues::bench

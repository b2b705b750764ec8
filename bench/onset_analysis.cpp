#include "bench/onset_analysis.h"

#include <algorithm>
#include <cmath>

namespace battues::bench {

namespace {
// Above this the signal is a note, not the noise floor of a 16-bit or float path (-50 dBFS).
constexpr float sound_floor = 0.003f;
// How much above the previous note's tail a sample must rise to count as the new note.
constexpr float tail_margin = 1.5f;

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(fraction * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}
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

ErrorSummary summarise(const std::vector<double>& onset_minus_schedule_ms) {
    ErrorSummary summary;
    summary.count = onset_minus_schedule_ms.size();
    if (onset_minus_schedule_ms.empty()) return summary;
    summary.offset_ms = percentile(onset_minus_schedule_ms, 0.5);
    std::vector<double> magnitudes;
    for (double value : onset_minus_schedule_ms) magnitudes.push_back(std::fabs(value - summary.offset_ms));
    summary.median_abs_ms = percentile(magnitudes, 0.5);
    summary.p99_abs_ms = percentile(magnitudes, 0.99);
    summary.max_abs_ms = percentile(magnitudes, 1.0);
    summary.drift_ms = onset_minus_schedule_ms.back() - onset_minus_schedule_ms.front();
    return summary;
}

}  // namespace battues::bench

#pragma once
// Finding click onsets in a recording and summing up their errors against a schedule.

#include <cstddef>
#include <optional>
#include <vector>

namespace battues::bench {

// The first sample in [from, to) whose magnitude rises clearly above what sounded just before
// `from` (the decaying tail of the previous note), or nothing.
std::optional<std::size_t> findOnset(const std::vector<float>& samples, std::size_t from,
                                     std::size_t to, std::size_t baseline_length);

struct ErrorSummary {
    std::size_t count = 0;
    double median_abs_ms = 0;  // of |error|
    double p99_abs_ms = 0;
    double max_abs_ms = 0;
    double drift_ms = 0;       // error of the last onset minus error of the first
    double offset_ms = 0;      // the constant part removed from every error (median offset)
};

// Errors are onset - schedule in ms, less their median (the fixed latency of the path).
ErrorSummary summarise(const std::vector<double>& onset_minus_schedule_ms);

}  // namespace battues::bench

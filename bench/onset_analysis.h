#pragma once
// The plain threshold onset detector, kept to show what the template detector corrects.

#include <cstddef>
#include <optional>
#include <vector>

namespace battues::bench {

// The first sample in [from, to) whose magnitude rises clearly above what sounded just before
// `from` (the decaying tail of the previous note), or nothing.
std::optional<std::size_t> findOnset(const std::vector<float>& samples, std::size_t from,
                                     std::size_t to, std::size_t baseline_length);

}  // namespace battues::bench

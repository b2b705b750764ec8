#pragma once
// A range of metronome marks a teacher's exercise plays its questions in.

#include <vector>

namespace battues {

// The slowest and fastest marks the program plays (the ends of `tempos`).
inline constexpr int slowest_mark = 40;
inline constexpr int fastest_mark = 208;

// The lowest and highest metronome mark a question may be played at (within 40 to 208).
struct TempoRange {
    int lowest = 0;
    int highest = 0;
    bool operator==(const TempoRange&) const = default;
};

// The positions (1..39) of `tempos` whose marks lie within `range`, slowest first; empty when
// the range holds none of the program's marks (as [61, 62], between 60 and 63).
std::vector<int> markPositionsWithin(const TempoRange& range);

}  // namespace battues

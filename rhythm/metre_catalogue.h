#pragma once
// The 30 metres the exercise asks about: names, pattern strings and tempo rules.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/clock.h"
#include "rhythm/tempo_range.h"

namespace battues {

inline constexpr int metre_count = 30;

// The metre prepared for playing: its pattern string and its unit in milliseconds.
struct CurrentMetre {
    std::string motif;
    double unite = 0;
};

enum class UnitKind { Beat, Third };

struct MetreEntry {
    const char* name;      // UTF-8, exactly as shown to the pupil
    const char* pattern;   // digit pairs: notes in the group, units per note
    UnitKind unit;
    int draw_size;         // n of the tempo draw
    int first_position;    // k: the draw r gives the mark at position r + k of `tempos`
};

// Metronome marks, positions 1..39 (index 0 unused).
inline constexpr std::array<int, 40> tempos = {
    0,   40,  42,  44,  46,  48,  50,  52,  54,  56,  58,  60,  63,  66,
    69,  72,  76,  80,  84,  88,  92,  96,  100, 104, 108, 112, 116, 120,
    126, 132, 138, 144, 152, 160, 168, 176, 184, 192, 200, 208};

// The factor of a third unit: the double nearest to one third.
inline constexpr double third_unit_factor = 0.3333333333333333;

// The entry of metre 1..30.
const MetreEntry& metreEntry(int index);

// Prepares metre `index` for playing: draws a mark, then sets `unite` and `motif`.
// For an index outside 1..30 nothing happens at all, not even a draw.
// Without `range` the mark is drawn over the metre's own positions; with it, over the
// program's marks within the range (which must hold one), one clock-seeded draw either way.
// A metre counted in thirds takes a third of the mark's beat as its unit in both cases.
void posepro(int index, CurrentMetre& metre, Clock& clock,
             const std::optional<TempoRange>& range = std::nullopt);

// The metre's name, or the empty text outside 1..30.
std::string nombattue(int index);

// The index 1..30 of the metre named exactly `name` (UTF-8, as the board shows it), or 0.
int metreNamed(std::string_view name);

}  // namespace battues

#include "rhythm/metre_catalogue.h"

#include <vector>

#include "common/random_draw.h"

namespace battues {

namespace {

using enum UnitKind;

// Metres 16 to 30 draw over 28 outcomes from position 1: marks 40 to 126.
constexpr std::array<MetreEntry, metre_count> catalogue = {{
    {"1 temps", "11", Beat, 14, 14},
    {"2 temps réguliers", "1313", Third, 14, 14},
    {"2 temps 3+2", "1312", Third, 14, 14},
    {"2 temps 2+3", "1213", Third, 14, 14},
    {"3 temps réguliers", "131313", Third, 14, 14},
    {"3 temps 2+2+3", "121213", Third, 14, 14},
    {"3 temps 3+2+2", "131212", Third, 14, 14},
    {"3 temps 3+3+2", "131312", Third, 14, 14},
    {"3 temps 2+3+3", "121313", Third, 14, 14},
    {"4 temps réguliers", "11111111", Beat, 14, 14},
    {"4 temps 3+2+2+2", "13121212", Third, 17, 10},
    {"4 temps 2+2+2+3", "12121213", Third, 17, 10},
    {"4 temps 3+2+2+3", "13121213", Third, 17, 10},
    {"4 temps 2+2+3+3", "12121313", Third, 17, 10},
    {"4 temps 3+3+3+2", "13131312", Third, 17, 10},
    {"5 temps 2+3", "2131", Beat, 28, 1},
    {"5 temps 3+2", "3121", Beat, 28, 1},
    {"6 temps 2+2+2", "212121", Beat, 28, 1},
    {"6 temps 3+3", "3131", Beat, 28, 1},
    {"7 temps 3+2+2", "312121", Beat, 28, 1},
    {"7 temps 2+2+3", "212131", Beat, 28, 1},
    {"8 temps 2+2+2+2", "21212121", Beat, 28, 1},
    {"8 temps 3+3+2", "313121", Beat, 28, 1},
    {"8 temps 2+3+3", "213131", Beat, 28, 1},
    {"9 temps 3+3+3", "313131", Beat, 28, 1},
    {"9 temps 3+2+2+2", "31212121", Beat, 28, 1},
    {"9 temps 2+2+2+3", "21212131", Beat, 28, 1},
    {"10 temps 2+2+3+3", "21213131", Beat, 28, 1},
    {"11 temps 3+3+3+2", "31313121", Beat, 28, 1},
    {"12 temps 3+3+3+3", "31313131", Beat, 28, 1},
}};

bool inCatalogue(int index) { return index >= 1 && index <= metre_count; }

// The position in `tempos` of the question's mark: over the metre's own positions, or over
// those within a teacher's range.
int drawnPosition(const MetreEntry& entry, Clock& clock, const std::optional<TempoRange>& range) {
    if (range) {
        const std::vector<int> positions = markPositionsWithin(*range);
        // An exercise file's range always holds a mark; one that holds none keeps the metre's own.
        if (!positions.empty()) {
            const int drawn = clockSeededDraw(clock, static_cast<int>(positions.size()));
            return positions[static_cast<std::size_t>(drawn)];
        }
    }
    return clockSeededDraw(clock, entry.draw_size) + entry.first_position;
}

}  // namespace

const MetreEntry& metreEntry(int index) { return catalogue.at(static_cast<std::size_t>(index - 1)); }

void posepro(int index, CurrentMetre& metre, Clock& clock, const std::optional<TempoRange>& range) {
    if (!inCatalogue(index)) return;
    const MetreEntry& entry = metreEntry(index);
    const int position = drawnPosition(entry, clock, range);
    const int mark = tempos[static_cast<std::size_t>(position)];
    double unit = 60000.0 / mark;
    if (entry.unit == Third) unit *= third_unit_factor;
    metre.unite = unit;
    metre.motif = entry.pattern;
}

std::string nombattue(int index) { return inCatalogue(index) ? metreEntry(index).name : ""; }

int metreNamed(std::string_view name) {
    for (int index = 1; index <= metre_count; ++index)
        if (name == metreEntry(index).name) return index;
    return 0;
}

}  // namespace battues

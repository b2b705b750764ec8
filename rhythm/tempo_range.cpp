#include "rhythm/tempo_range.h"

#include "rhythm/metre_catalogue.h"

namespace battues {

std::vector<int> markPositionsWithin(const TempoRange& range) {
    std::vector<int> positions;
    for (int position = 1; position < static_cast<int>(tempos.size()); ++position) {
        const int mark = tempos[static_cast<std::size_t>(position)];
        if (mark >= range.lowest && mark <= range.highest) positions.push_back(position);
    }
    return positions;
}

}  // namespace battues

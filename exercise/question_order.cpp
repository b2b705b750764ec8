#include "exercise/question_order.h"

#include <utility>

namespace battues {

void permute(std::int32_t count, QuestionOrder& ordre, std::int32_t& rang, UniformDraw& draw) {
    for (int slot = 1; slot <= order_slots; ++slot) ordre[slot] = empty_slot;

    int previous = 0;  // no previous draw yet: slots start at 1
    for (std::int32_t value = 1; value <= count; ++value) {
        int drawn = 0;
        do {
            drawn = draw.draw(count) + 1;
        } while (drawn == previous);
        previous = drawn;

        int slot = drawn;
        while (ordre[slot] != empty_slot) slot = slot == count ? 1 : slot + 1;
        ordre[slot] = value;
    }
    rang = 1;
}

void shuffleRound(const std::vector<std::int32_t>& battues, std::int32_t previous,
                  QuestionOrder& ordre, std::int32_t& rang, UniformDraw& draw) {
    for (int slot = 1; slot <= order_slots; ++slot) ordre[slot] = empty_slot;
    const int count = static_cast<int>(battues.size());
    for (int slot = 1; slot <= count; ++slot) ordre[slot] = battues[static_cast<std::size_t>(slot - 1)];
    // Fisher-Yates over slots 1..count, drawn again whole while it would start with the metre
    // just asked: every allowed order stays equally likely, and a redraw is needed 1 time in n.
    do {
        for (int slot = count; slot > 1; --slot) std::swap(ordre[slot], ordre[draw.draw(slot) + 1]);
    } while (count > 1 && ordre[1] == previous);
    rang = 1;
}

}  // namespace battues

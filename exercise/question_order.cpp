#include "exercise/question_order.h"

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

}  // namespace battues

#pragma once
#include <cstdint>

namespace battues {

namespace board_grid {
// Presses are mapped with cells of 103 x 81 pixels from the picture's corner (not the drawn
// pitch of 102 x 80), six to a row.
inline constexpr std::int32_t cell_width = 103;
inline constexpr std::int32_t cell_height = 81;
inline constexpr std::int32_t columns = 6;
inline constexpr int highlight_width = 100;
inline constexpr int highlight_height = 80;
}  // namespace board_grid

// The cell index of a press at (x, y): x div 103 + (y div 81) * 6 + 1, truncating division.
std::int32_t boardCellAt(std::int32_t x, std::int32_t y);

}  // namespace battues

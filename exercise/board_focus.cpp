#include "exercise/board_focus.h"

#include <algorithm>
#include <cstdlib>

#include "board/board_geometry.h"
#include "exercise/answer_board.h"

namespace battues {

namespace {
constexpr int columns = board::columns;
constexpr int rows = board::rows;
// Where the frame's outer edge lies from the card's outline, in the 3- to 4-pixel gaps between
// the cards and their shadows: left of it, above its shadow, right of its shadow, below it.
constexpr int frame_left_gap = 3;
constexpr int frame_top_gap = 2 + board::shadow_thickness;
constexpr int frame_right_gap = 2 + board::shadow_thickness;
constexpr int frame_bottom_gap = 2;
}  // namespace

int cellAfterArrow(int cell, BoardArrow arrow) {
    if (cell == no_focus_cell) return 1;
    int column = (cell - 1) % columns;
    int row = (cell - 1) / columns;
    switch (arrow) {
        case BoardArrow::left: column = std::max(0, column - 1); break;
        case BoardArrow::right: column = std::min(columns - 1, column + 1); break;
        case BoardArrow::up: row = std::max(0, row - 1); break;
        case BoardArrow::down: row = std::min(rows - 1, row + 1); break;
    }
    return row * columns + column + 1;
}

int cellAfterArrow(int cell, BoardArrow arrow, const ExerciseSettings& settings) {
    constexpr int cells = columns * rows;
    if (cell == no_focus_cell) {
        for (int first = 1; first <= cells; ++first)
            if (settings.asks(first)) return first;
        return no_focus_cell;
    }
    const int column = (cell - 1) % columns;
    const int row = (cell - 1) / columns;
    int best = cell;
    int best_along = 0;   // steps the arrow's way
    int best_across = 0;  // steps aside
    for (int other = 1; other <= cells; ++other) {
        if (other == cell || !settings.asks(other)) continue;
        const int other_column = (other - 1) % columns;
        const int other_row = (other - 1) / columns;
        int along = 0;
        int across = 0;
        switch (arrow) {
            case BoardArrow::left: along = column - other_column; across = other_row == row ? 0 : -1; break;
            case BoardArrow::right: along = other_column - column; across = other_row == row ? 0 : -1; break;
            case BoardArrow::up: along = row - other_row; across = std::abs(other_column - column); break;
            case BoardArrow::down: along = other_row - row; across = std::abs(other_column - column); break;
        }
        if (along <= 0 || across < 0) continue;
        const bool nearer = best == cell || along < best_along ||
                            (along == best_along && across < best_across);
        if (nearer) {
            best = other;
            best_along = along;
            best_across = across;
        }
    }
    return best;
}

PicturePoint pressPointOfCell(int cell) {
    return {(cell - 1) % board_grid::columns * board_grid::cell_width + board_grid::highlight_width / 2,
            (cell - 1) / board_grid::columns * board_grid::cell_height + board_grid::highlight_height / 2};
}

PictureRect focusFrameOf(int cell) {
    const board::CellFrame card = board::cellFrame(cell);
    return {card.left - frame_left_gap, card.top - frame_top_gap, card.right + frame_right_gap,
            card.bottom + frame_bottom_gap};
}

PictureRect drawingAreaOf(int cell) {
    const board::CellFrame card = board::cellFrame(cell);
    return {card.left, card.top - board::shadow_thickness, card.right + board::shadow_thickness,
            card.bottom};
}

}  // namespace battues

#include "app/board_navigation.h"

#include <algorithm>

#include "exercise/answer_board.h"

namespace battues {

namespace {
constexpr int columns = 6;
constexpr int rows = 5;
// The drawn cards: 95 x 74 outlines every 102 x 80 pixels from (6, 8), a 3-pixel shadow above
// and to the right. The gaps between shadows and cards are 3 to 4 pixels wide.
constexpr int first_card_left = 6;
constexpr int first_card_top = 8;
constexpr int pitch_x = 102;
constexpr int pitch_y = 80;
constexpr int card_right_offset = 94;   // outline right minus outline left
constexpr int card_bottom_offset = 73;  // outline bottom minus outline top
// Where the frame's outer edge lies from the card's outline: left of it, above its shadow,
// right of its shadow, below it.
constexpr int frame_left_gap = 3;
constexpr int frame_top_gap = 5;
constexpr int frame_right_gap = 5;
constexpr int frame_bottom_gap = 2;
}  // namespace

bool isArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

int cellAfterArrow(int cell, Qt::Key key) {
    if (!isArrowKey(key)) return cell;
    if (cell == no_focus_cell) return 1;
    int column = (cell - 1) % columns;
    int row = (cell - 1) / columns;
    switch (key) {
        case Qt::Key_Left: column = std::max(0, column - 1); break;
        case Qt::Key_Right: column = std::min(columns - 1, column + 1); break;
        case Qt::Key_Up: row = std::max(0, row - 1); break;
        case Qt::Key_Down: row = std::min(rows - 1, row + 1); break;
        default: break;
    }
    return row * columns + column + 1;
}

QPoint cellPressPoint(int cell) {
    return {(cell - 1) % board_grid::columns * board_grid::cell_width + board_grid::highlight_width / 2,
            (cell - 1) / board_grid::columns * board_grid::cell_height + board_grid::highlight_height / 2};
}

QRect focusFrameOuter(int cell) {
    const int left = first_card_left + pitch_x * ((cell - 1) % columns);
    const int top = first_card_top + pitch_y * ((cell - 1) / columns);
    return QRect(QPoint(left - frame_left_gap, top - frame_top_gap),
                 QPoint(left + card_right_offset + frame_right_gap,
                        top + card_bottom_offset + frame_bottom_gap));
}

}  // namespace battues

// The answer board: a press mapped to a cell, and the highlight over the cell asked.
#include "exercise/answer_board.h"
#include "exercise/exercise.h"
#include "rhythm/metre_catalogue.h"

namespace battues {

std::int32_t boardCellAt(std::int32_t x, std::int32_t y) {
    return x / board_grid::cell_width + (y / board_grid::cell_height) * board_grid::columns + 1;
}

void Exercise::FormMouseDown(int x, int y) {
    const std::int32_t cell = boardCellAt(x, y);
    // A dimmed drawing: no stop, no answer, no sound. A press outside the board's 30 cells
    // is an answer, as in the full exercise.
    if (cell >= 1 && cell <= metre_count && !cellAsked(cell)) return;
    record_.arret = true;
    record_.clic = cell;
    verifie();
}

void Exercise::inversionvideo() {
    const std::int32_t cell = record_.battue - 1;
    view_.setHighlightLeft(view_.boardLeft() + (cell % board_grid::columns) * board_grid::cell_width);
    view_.setHighlightTop(view_.boardTop() + (cell / board_grid::columns) * board_grid::cell_height);
    view_.setHighlightHeight(board_grid::highlight_height);
    view_.setHighlightWidth(board_grid::highlight_width);
    view_.setHighlightVisible(true);
    view_.processMessages();
}

}  // namespace battues

#include "exercise/board_speech.h"

#include "common/number_text.h"
#include "exercise/answer_board.h"

namespace battues {

std::string boardDescriptionSpeech() {
    return std::string(board_role_word) + " de " + wholeText(board_rows) + " lignes et " +
           wholeText(board_columns) + " colonnes";
}

static_assert(board_columns == board_grid::columns);

int boardRowOf(int cell) { return (cell - 1) / board_grid::columns + 1; }

int boardColumnOf(int cell) { return (cell - 1) % board_grid::columns + 1; }

std::string cellPlaceSpeech(int cell) {
    return "ligne " + wholeText(boardRowOf(cell)) + ", colonne " + wholeText(boardColumnOf(cell));
}

}  // namespace battues

#pragma once
// The answer board's words for screen readers, the same in every window: a grid of 5 rows of
// 6 drawings, each cell named after its metre and placed by row and column.

#include <string>

namespace battues {

// The board's kind, in words a French pupil knows ("tableau de bord", a screen reader's own
// word for a panel, means a car's dashboard).
inline constexpr const char* board_role_word = "grille";

// Told when an arrow would leave the board: the frame stays where it is.
inline constexpr const char* board_edge_word = "bord";

inline constexpr int board_rows = 5;
inline constexpr int board_columns = 6;

// The board's description: its kind and size, "grille de 5 lignes et 6 colonnes".
std::string boardDescriptionSpeech();

// 1-based row and column of board cell `cell` (1..30).
int boardRowOf(int cell);
int boardColumnOf(int cell);

// "ligne 2, colonne 3": where cell `cell` lies, for a window that can only describe it.
std::string cellPlaceSpeech(int cell);

}  // namespace battues

#pragma once
// The window's layout from the core's tables, as one JSON text for the page: its size and
// colours, the labels, buttons and board, and for each of the 30 drawings its metre's name,
// its card, its focus frame, where Return presses it and where its beat lights fall. The page
// lays itself out from it, so no number is copied into the page.

#include <string>

namespace battues::web {

std::string layoutJson();

}  // namespace battues::web

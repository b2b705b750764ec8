#include "windows/window/board_accessible.h"

#include "exercise/answer_board.h"
#include "exercise/board_focus.h"
#include "exercise/board_speech.h"
#include "exercise/window_layout.h"
#include "rhythm/metre_catalogue.h"
#include "windows/platform/utf16.h"
#include "windows/window/board_view.h"

namespace battues::win32 {

long BoardAccessible::childCount() { return metre_count; }

std::wstring BoardAccessible::name(long child) {
    if (child == CHILDID_SELF) return toUtf16(window_layout::board_name);
    return toUtf16(nombattue(static_cast<int>(child)));
}

// A table of cells: screen readers say "tableau" and "cellule", where a grouping of buttons
// reached French speech as a dashboard's word. Plain MSAA has no row or column property, so
// each cell's description tells them.
long BoardAccessible::role(long child) {
    return child == CHILDID_SELF ? ROLE_SYSTEM_TABLE : ROLE_SYSTEM_CELL;
}

std::wstring BoardAccessible::description(long child) {
    if (child == CHILDID_SELF) return {};
    return toUtf16(cellPlaceSpeech(static_cast<int>(child)));
}

long BoardAccessible::state(long child) {
    long state = IsWindowVisible(board_->window()) ? 0 : STATE_SYSTEM_INVISIBLE;
    if (child == CHILDID_SELF) return state;
    // A drawing the exercise does not ask is heard as unavailable, and the frame skips it.
    if (!board_->cellAsked(static_cast<int>(child))) return state | STATE_SYSTEM_UNAVAILABLE;
    state |= STATE_SYSTEM_FOCUSABLE;
    if (board_->focusCell() == child) state |= STATE_SYSTEM_FOCUSED;
    return state;
}

// A cell lies over its press area, 100 x 80 pixels of the press grid.
std::optional<RECT> BoardAccessible::screenRect(long child) {
    RECT area{};
    GetClientRect(board_->window(), &area);
    if (child != CHILDID_SELF) {
        const int cell = static_cast<int>(child) - 1;
        const int left = cell % board_grid::columns * board_grid::cell_width;
        const int top = cell / board_grid::columns * board_grid::cell_height;
        area = RECT{left, top, left + board_grid::highlight_width, top + board_grid::highlight_height};
    }
    MapWindowPoints(board_->window(), HWND_DESKTOP, reinterpret_cast<POINT*>(&area), 2);
    return area;
}

bool BoardAccessible::hasDefaultAction(long child) { return child != CHILDID_SELF; }

void BoardAccessible::doDefaultAction(long child) {
    board_->pressCellLater(static_cast<int>(child));
}

std::optional<long> BoardAccessible::childAt(POINT screen) {
    POINT at = screen;
    ScreenToClient(board_->window(), &at);
    RECT area{};
    GetClientRect(board_->window(), &area);
    if (!PtInRect(&area, at)) return std::nullopt;
    return boardCellAt(at.x, at.y);
}

std::optional<long> BoardAccessible::focusedChild() {
    if (board_->focusCell() == no_focus_cell) return std::nullopt;
    return board_->focusCell();
}

}  // namespace battues::win32

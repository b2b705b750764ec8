#pragma once
// The board for screen readers: one picture to the eye, but a table of 30 cells to assistive
// technologies, six to a row, each named after its metre ("5 temps 2+3") and described by its
// row and column ("ligne 3, colonne 4"), whose default action is a press on its cell; the
// keyboard's focus frame is their focus.

#include "windows/window/accessible_object.h"

namespace battues::win32 {

class BoardView;

class BoardAccessible final : public AccessibleObject {
public:
    explicit BoardAccessible(BoardView& board) : board_(&board) {}
    // The main window's object, which lists the board among its children.
    void setParent(IAccessible* parent) { parent_ = parent; }

protected:
    IAccessible* parentObject() override { return parent_; }
    long childCount() override;
    std::wstring name(long child) override;
    long role(long child) override;
    std::wstring description(long child) override;
    long state(long child) override;
    std::optional<RECT> screenRect(long child) override;
    bool hasDefaultAction(long child) override;
    void doDefaultAction(long child) override;
    std::optional<long> focusedChild() override;
    // Every pixel of the board is a cell's, by the press grid: no gap between them.
    std::optional<long> childAt(POINT screen) override;

private:
    BoardView* board_;
    IAccessible* parent_ = nullptr;
};

}  // namespace battues::win32

#include "app/board_navigation.h"

namespace battues {

bool isArrowKey(int key) {
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

int cellAfterArrow(int cell, Qt::Key key) {
    switch (key) {
        case Qt::Key_Left: return cellAfterArrow(cell, BoardArrow::left);
        case Qt::Key_Right: return cellAfterArrow(cell, BoardArrow::right);
        case Qt::Key_Up: return cellAfterArrow(cell, BoardArrow::up);
        case Qt::Key_Down: return cellAfterArrow(cell, BoardArrow::down);
        default: return cell;
    }
}

QPoint cellPressPoint(int cell) {
    const PicturePoint at = pressPointOfCell(cell);
    return {at.x, at.y};
}

QRect focusFrameOuter(int cell) {
    const PictureRect outer = focusFrameOf(cell);
    return QRect(QPoint(outer.left, outer.top), QPoint(outer.right, outer.bottom));
}

}  // namespace battues

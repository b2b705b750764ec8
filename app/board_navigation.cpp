#include "app/board_navigation.h"

namespace battues {

QPoint cellPressPoint(int cell) {
    const PicturePoint at = pressPointOfCell(cell);
    return {at.x, at.y};
}

QRect focusFrameOuter(int cell) {
    const PictureRect outer = focusFrameOf(cell);
    return QRect(QPoint(outer.left, outer.top), QPoint(outer.right, outer.bottom));
}

}  // namespace battues

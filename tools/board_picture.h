#pragma once
#include <QImage>
#include <QString>

namespace battues::board {

/// Draws the 619 x 408 two-colour answer board (1-bit, index 0 white, index 1 black) in the given
/// bold font family: background, the 30 cells with their shadows, and each cell's artwork.
QImage drawBoardPicture(const QString& bold_family);

}  // namespace battues::board

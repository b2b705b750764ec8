#pragma once
// Pictures as Windows bitmap files (.bmp), as the Windows program's resources hold them.

#include <QImage>
#include <QString>

namespace battues::windows_resources {

// A two-colour picture as a 1-bit bitmap, black and white. Fails on any other colour.
bool writeBilevelBitmap(const QImage& picture, const QString& file);

// A picture with transparency as a 32-bit bitmap of premultiplied blue, green, red and alpha,
// rows bottom up: what AlphaBlend draws.
bool writeAlphaBitmap(const QImage& picture, const QString& file);

}  // namespace battues::windows_resources

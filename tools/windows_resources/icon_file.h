#pragma once
// The program's icon as a Windows icon file (.ico) holding PNG images, as Windows Vista and
// later read them.

#include <QString>
#include <QStringList>

namespace battues::windows_resources {

// One entry per PNG file, each a square picture of 1 to 256 pixels, in the order given.
bool writePngIcon(const QStringList& png_files, const QString& file);

}  // namespace battues::windows_resources

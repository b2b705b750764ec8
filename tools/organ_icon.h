#pragma once
#include <QImage>

namespace battues::icon {

/// The program's icon at size x size pixels: a pipe organ, blue and white pipes above a
/// keyboard, laid out for that size on whole pixels so that it stays crisp.
QImage drawOrganIcon(int size);

}  // namespace battues::icon

#pragma once
#include <QImage>
#include <QString>

// The buttons' pictures. Each is drawn on a transparent ground that reaches its bottom-left
// pixel, the pixel whose colour a button treats as transparent.
namespace battues::glyphs {

/// 32 x 32: a red question mark on a yellow square.
QImage drawQuestionGlyph(const QString& bold_family);
/// 34 x 32: a red disc bearing the word STOP in light letters.
QImage drawStopGlyph(const QString& bold_family);
/// 32 x 32: a loudspeaker cone seen at an angle, grey, blue and black.
QImage drawSpeakerGlyph();
/// 36 x 18: a red X (normal, left half) and a white outlined X (disabled, right half).
QImage drawQuitGlyph();

}  // namespace battues::glyphs

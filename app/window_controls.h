#pragma once
// The kinds of control the main window is made of.

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <functional>

namespace battues {

// A label of the window surface: it sizes itself to its text from its fixed corner, and it
// takes a press under it and does nothing with it (the press does not reach the window).
class SurfaceLabel : public QLabel {
public:
    SurfaceLabel(QWidget* parent, int left, int top, const QFont& font, const QColor& text,
                 const QColor* background);
    // Sets the text and resizes the label to it.
    void setCaption(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// A 3-D frame line: drawn, and taking the presses over its whole area.
class BevelFrame : public QWidget {
public:
    enum class Style { Raised, Lowered };
    BevelFrame(QWidget* parent, const QRect& geometry, Style style);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Style style_;
};

// The answer board picture: drawn unscaled from its corner and clipped to the control;
// every press (any button, each press of a double click) goes to `onPress` with picture
// coordinates. The keyboard's focus frame, when a cell has it, is drawn around that cell; the
// drawings the exercise does not ask (`asked` false) are veiled.
class BoardPicture : public QWidget {
public:
    BoardPicture(QWidget* parent, const QRect& geometry, QPixmap picture,
                 std::function<void(int x, int y)> onPress, std::function<bool(int cell)> asked);
    const QPixmap& picture() const { return picture_; }
    // Whether the exercise asks metre `cell`'s drawing.
    bool cellAsked(int cell) const { return asked_(cell); }
    // The cell (1..30) the focus frame is drawn around, or 0 for none.
    int focusCell() const { return focus_cell_; }
    void setFocusCell(int cell);
    // A press in the middle of `cell`'s press area, as the mouse would make it: over the
    // highlight, which takes such a press, it does nothing.
    void pressCell(int cell);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QPixmap picture_;
    std::function<void(int, int)> onPress_;
    std::function<bool(int)> asked_;
    int focus_cell_ = 0;
};

// The highlight: a rectangle without outline filled with white in exclusive-or mode, so that
// everything under it shows in the opposite colour. It takes a press and does nothing.
class XorHighlight : public QWidget {
public:
    XorHighlight(QWidget* parent, const QRect& geometry);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// A picture button that shows its glyph only. It never takes the keyboard focus: the window
// handles every key itself, so that hiding a button can never hand the focus (and the next
// Space or Return) to another one, such as the quit button.
class GlyphButton : public QPushButton {
public:
    GlyphButton(QWidget* parent, const QRect& geometry, const QIcon& glyph, QSize glyph_size);
};

}  // namespace battues

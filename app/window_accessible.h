#pragma once
// The main window for screen readers: a frame named after the exercise, whose children are
// what the pupil sees, in reading order, and nothing else: no control that is never seen, no
// hidden button, no empty label; then what the window tells screen readers alone.

#include <QAccessibleInterface>
#include <QList>
#include <QWidget>

namespace battues {

// A top-level window that screen readers read as a frame of these controls.
class ReadableWindow {
public:
    virtual ~ReadableWindow() = default;
    // The controls a pupil may read, in reading order; of these, the hidden ones and the empty
    // labels are left out.
    virtual QList<QWidget*> readingOrder() const = 0;
    // What screen readers alone are shown, read after the controls; null when nothing.
    virtual QAccessibleInterface* spokenOnly() const { return nullptr; }
};

// Makes Qt's accessibility layer describe every ReadableWindow this way; call once, on the GUI
// thread, before the first such window is shown.
void installWindowAccessibility();

}  // namespace battues

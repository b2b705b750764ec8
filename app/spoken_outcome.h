#pragma once
// Where the window tells screen readers the outcomes of the question cycle. Qt 6.4 sends no
// announcement, and the name and description changes it sends carry the object rather than
// the text, which Orca cannot speak. Orca does speak a notification that shows inside a status
// bar: exactly its text, without naming its role, and keeps it in its list of notifications.
// So the window has, for screen readers alone, a status bar whose notification holds the last
// outcome; each outcome is a new notification, shown at once. None of it is drawn.

#include "app/accessible_events.h"

#include <QAccessible>
#include <QString>
#include <deque>
#include <utility>

class QWidget;

namespace battues {

class SpokenOutcome {
public:
    // Tells through `sink`, which must outlive this.
    SpokenOutcome(QWidget& window, const AccessibleEventSink& sink);
    ~SpokenOutcome();
    SpokenOutcome(const SpokenOutcome&) = delete;
    SpokenOutcome& operator=(const SpokenOutcome&) = delete;

    // Shows a notification of `text` in the status bar, in place of the last one.
    void tell(const QString& text);
    // The last text told, empty before the first.
    const QString& text() const { return text_; }
    // The status bar, a child of the window's frame once something has been told; else null.
    QAccessibleInterface* statusBar() const;

private:
    QWidget& window_;
    const AccessibleEventSink& sink_;
    QString text_;
    QAccessible::Id status_bar_ = 0;
    // The notifications told, with their labels, oldest first; the last is the status bar's.
    std::deque<std::pair<QAccessible::Id, QAccessible::Id>> notifications_;
};

}  // namespace battues

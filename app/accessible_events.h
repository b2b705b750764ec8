#pragma once
// Where the window sends what it tells assistive technologies itself (the focus cell, an
// outcome): Qt's accessibility layer, which hands it to the screen reader's bus. Tests record
// it instead, as Qt drops every such event on its offscreen platform.

#include <QAccessible>
#include <functional>

namespace battues {

using AccessibleEventSink = std::function<void(QAccessibleEvent&)>;

inline void toAssistiveTechnologies(QAccessibleEvent& event) { QAccessible::updateAccessibility(&event); }

}  // namespace battues

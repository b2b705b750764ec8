/*
 * Gives Qt's accessibility layer its own interface for top-level widgets that are also a
 * ReadableWindow, and leaves other objects to their usual description. Once the factory is
 * installed, Qt offers it objects that need an interface, and it wraps a matching window in a
 * frame. Count, child and index are each worked out from a list built afresh from the window, so
 * no cache needs updating, but an index holds only until a control changes.
 */
#include "app/window_accessible.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace battues {

namespace {

bool readable(const QWidget* control) {
    // Tests the control's own hidden state, so a control does not drop out merely because its
    // window is not visible.
    if (control->isHidden()) return false;
    if (auto* label = qobject_cast<const QLabel*>(control)) return !label->text().isEmpty();
    return true;
}

// The frame: its children are worked out at each query, as buttons show and hide and the
// answer label fills and empties.
class ReadableFrame final : public QAccessibleWidget {
public:
    ReadableFrame(QWidget* widget, const ReadableWindow& window)
        : QAccessibleWidget(widget, QAccessible::Window), window_(window) {}

    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> all = children();
        return index >= 0 && index < all.size() ? all.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        return static_cast<int>(children().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> children() const {
        QList<QAccessibleInterface*> all;
        for (QWidget* control : window_.readingOrder())
            if (readable(control)) all.append(QAccessible::queryAccessibleInterface(control));
        // Comes last, so its appearance never shifts a control's index.
        if (QAccessibleInterface* spoken = window_.spokenOnly()) all.append(spoken);
        return all;
    }

    const ReadableWindow& window_;
};

QAccessibleInterface* frameFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // ReadableWindow is no QObject, so only dynamic_cast can cross to it from the object's other
    // base.
    auto* window = dynamic_cast<ReadableWindow*>(object);
    if (widget == nullptr || window == nullptr || !widget->isWindow()) return nullptr;
    return new ReadableFrame(widget, *window);
}

}  // namespace

void installWindowAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&frameFactory);
        return true;
    }();
    (void)installed;
}

}  // namespace battues

#include "app/spoken_outcome.h"

#include <QWidget>
#include <QWindow>

namespace battues {

namespace {

// How many earlier notifications stay readable: while a metre plays, a screen reader may still
// be reading one told a few outcomes ago, and one that vanished under it would go unsaid.
constexpr std::size_t kept_notifications = 16;

// A node of what the window shows screen readers alone: no widget under it, nothing drawn.
// Its parent is the window's frame unless set; it has at most one child.
class SpokenNode final : public QAccessibleInterface {
public:
    SpokenNode(QWidget& window, QAccessible::Role role, QString name)
        : window_(window), role_(role), name_(std::move(name)) {}

    void setParentId(QAccessible::Id parent) { parent_ = parent; }
    void setChildId(QAccessible::Id child) { child_ = child; }

    bool isValid() const override { return true; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return window_.windowHandle(); }
    QAccessibleInterface* parent() const override {
        if (parent_ != 0) return QAccessible::accessibleInterface(parent_);
        return QAccessible::queryAccessibleInterface(&window_);
    }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && child_ != 0 ? QAccessible::accessibleInterface(child_) : nullptr;
    }
    int childCount() const override { return child_ != 0 ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface* node) const override {
        return node != nullptr && node == child(0) ? 0 : -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Name ? name_ : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override { return {}; }
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override { return {}; }

private:
    QWidget& window_;
    QAccessible::Role role_;
    QString name_;
    QAccessible::Id parent_ = 0;
    QAccessible::Id child_ = 0;
};

SpokenNode* node(QAccessible::Id id) {
    return static_cast<SpokenNode*>(QAccessible::accessibleInterface(id));
}

QAccessible::Id registerNode(QWidget& window, QAccessible::Role role, const QString& name = {}) {
    return QAccessible::registerAccessibleInterface(new SpokenNode(window, role, name));
}

}  // namespace

SpokenOutcome::SpokenOutcome(QWidget& window, const AccessibleEventSink& sink)
    : window_(window), sink_(sink) {}

SpokenOutcome::~SpokenOutcome() {
    for (const auto& [notification, label] : notifications_) {
        QAccessible::deleteAccessibleInterface(label);
        QAccessible::deleteAccessibleInterface(notification);
    }
    if (status_bar_ != 0) QAccessible::deleteAccessibleInterface(status_bar_);
}

void SpokenOutcome::tell(const QString& text) {
    text_ = text;
    const bool first = status_bar_ == 0;
    if (first) status_bar_ = registerNode(window_, QAccessible::StatusBar);
    // A new notification each time: a screen reader that cached the last one's text, or is
    // still reading it, is never handed a changed object.
    const QAccessible::Id notification = registerNode(window_, QAccessible::Notification);
    const QAccessible::Id label = registerNode(window_, QAccessible::StaticText, text);
    node(notification)->setParentId(status_bar_);
    node(notification)->setChildId(label);
    node(label)->setParentId(notification);
    node(status_bar_)->setChildId(notification);
    notifications_.emplace_back(notification, label);
    if (notifications_.size() > kept_notifications) {
        QAccessible::deleteAccessibleInterface(notifications_.front().second);
        QAccessible::deleteAccessibleInterface(notifications_.front().first);
        notifications_.pop_front();
    }
    QAccessibleEvent created(QAccessible::accessibleInterface(first ? status_bar_ : notification),
                             QAccessible::ObjectCreated);
    sink_(created);
    QAccessibleEvent shown(QAccessible::accessibleInterface(notification), QAccessible::ObjectShow);
    sink_(shown);
}

QAccessibleInterface* SpokenOutcome::statusBar() const {
    return status_bar_ == 0 ? nullptr : QAccessible::accessibleInterface(status_bar_);
}

}  // namespace battues

#include "app/screen_reader_queries.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>

namespace battues {

namespace {
// Where Qt's bridge to the accessibility bus answers: its connection's name and the object
// under which it serves every accessible. Each question reaches that object as a posted call;
// the screen reader's word on each key (whether it takes it) reaches its child that hands the
// key on to the window.
const char* const accessibility_connection = "a11y";
const char* const accessibles_path = "/org/a11y/atspi/accessible";
}  // namespace

bool answerScreenReaderQueries() {
    if (!QAccessible::isActive()) return false;
    const QDBusConnection bus(QString::fromLatin1(accessibility_connection));
    if (!bus.isConnected()) return false;
    QObject* bridge = bus.objectRegisteredAt(QString::fromLatin1(accessibles_path));
    if (bridge == nullptr) return false;
    QCoreApplication::sendPostedEvents(bridge, QEvent::MetaCall);
    for (QObject* part : bridge->children()) QCoreApplication::sendPostedEvents(part, QEvent::MetaCall);
    return true;
}

}  // namespace battues

#pragma once

#include "platform/screensaver.h"

#include <QDBusConnection>
#include <QObject>

class QDBusPendingCallWatcher;

namespace lyravo {

namespace screensaver {
inline constexpr QStringView kService = u"org.freedesktop.ScreenSaver";
inline constexpr QStringView kInterface = u"org.freedesktop.ScreenSaver";
// Desktops offer the object at one of these paths; the first that answers is used.
inline constexpr QStringView kObjectPaths[] = {u"/org/freedesktop/ScreenSaver", u"/ScreenSaver"};
} // namespace screensaver

// org.freedesktop.ScreenSaver on a D-Bus connection: Inhibit(application, reason) gives a
// cookie, UnInhibit(cookie) returns it. The calls do not wait: a release asked for while the
// cookie is still on its way returns it as it arrives. Without a bus or a service it does
// nothing; the desktop also drops the inhibition when the program's connection ends.
class DBusScreenSaver final : public QObject, public ScreenSaver {
    Q_OBJECT
public:
    DBusScreenSaver(const QDBusConnection& bus, const QString& application);
    ~DBusScreenSaver() override;

    void inhibit(const QString& reason) override;
    void release() override;

private:
    enum class State { Idle, Asking, Held };

    void ask(int pathIndex, const QString& reason);
    void answered(QDBusPendingCallWatcher* call, int pathIndex, const QString& reason);
    void giveBack();

    QDBusConnection bus_;
    QString application_;
    State state_ = State::Idle;
    bool releaseWanted_ = false; // a release came while asking
    int pathIndex_ = 0;          // of the path that gave the cookie
    uint cookie_ = 0;
};

} // namespace lyravo

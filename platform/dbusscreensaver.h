#pragma once

#include "platform/screensaver.h"

#include <QDBusConnection>
#include <QObject>

#include <iterator>

class QDBusPendingCallWatcher;

namespace lyravo {

namespace screensaver {
inline constexpr QStringView kService = u"org.freedesktop.ScreenSaver";
inline constexpr QStringView kInterface = u"org.freedesktop.ScreenSaver";
// Desktops offer the object at one of these paths; the first that answers is used.
inline constexpr QStringView kObjectPaths[] = {u"/org/freedesktop/ScreenSaver", u"/ScreenSaver"};
} // namespace screensaver

// The desktop portal's Inhibit, for sessions that offer no org.freedesktop.ScreenSaver (sandboxes,
// some Wayland desktops). Inhibit(window, flags, options) gives a request object; calling Close
// on it ends the inhibition.
namespace portal {
inline constexpr QStringView kService = u"org.freedesktop.portal.Desktop";
inline constexpr QStringView kObjectPath = u"/org/freedesktop/portal/desktop";
inline constexpr QStringView kInterface = u"org.freedesktop.portal.Inhibit";
inline constexpr QStringView kRequestInterface = u"org.freedesktop.portal.Request";
// Inhibit's flag for "the session may not go idle": no blanking, no locking for idleness.
inline constexpr uint kIdle = 8;
} // namespace portal

// Keeps the screen on over a D-Bus connection. org.freedesktop.ScreenSaver is asked first, at
// each of its paths: Inhibit(application, reason) gives a cookie, UnInhibit(cookie) returns it.
// Where the session does not offer it (or refuses), the portal's Inhibit is asked with the idle
// flag and the reason, and its request is closed to release. The calls do not wait: a release
// asked for while the answer is on its way gives the inhibition back as it arrives. Without a
// bus or any of the services it does nothing; the desktop also drops the inhibition when the
// program's connection ends.
class DBusScreenSaver final : public QObject, public ScreenSaver {
    Q_OBJECT
public:
    DBusScreenSaver(const QDBusConnection& bus, const QString& application);
    ~DBusScreenSaver() override;

    void inhibit(const QString& reason) override;
    void release() override;

private:
    enum class State { Idle, Asking, Held };
    // The ways to ask, in the order they are tried: the screen saver at each of its paths,
    // then the portal.
    static constexpr int kPortalRoute = int(std::size(screensaver::kObjectPaths));
    static constexpr int kRouteCount = kPortalRoute + 1;

    void ask(int route, const QString& reason);
    void answered(QDBusPendingCallWatcher* call, int route, const QString& reason);
    void giveBack();

    QDBusConnection bus_;
    QString application_;
    State state_ = State::Idle;
    bool releaseWanted_ = false; // a release came while asking
    int route_ = 0;              // the way that holds the inhibition
    uint cookie_ = 0;            // the screen saver's
    QString request_;            // the portal's request object
};

} // namespace lyravo

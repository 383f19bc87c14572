/*
 * Asks the desktop over D-Bus to keep the screen on and hands that request back later, without
 * blocking. inhibit starts ask at route 0, the reply reaches answered through the event loop, and
 * answered either records the inhibition or asks by the next route. giveBack then needs the route,
 * and the cookie or request path, that answered stored, so it runs only in state Held. A release
 * during Asking just sets a flag, which answered acts on.
 */
#include "platform/dbusscreensaver.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QVariantMap>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcScreenSaver, "lyravo.screensaver", QtWarningMsg)

QDBusMessage screenSaverCall(int pathIndex, const QString& method) {
    return QDBusMessage::createMethodCall(screensaver::kService.toString(),
                                          screensaver::kObjectPaths[pathIndex].toString(),
                                          screensaver::kInterface.toString(), method);
}

// The object is not at this path, but the service is there: another path may answer.
bool tryNextPath(const QDBusError& error) {
    return error.type() == QDBusError::UnknownObject || error.type() == QDBusError::UnknownMethod;
}

} // namespace

DBusScreenSaver::DBusScreenSaver(const QDBusConnection& bus, const QString& application)
    : bus_(bus)
    , application_(application) {}

DBusScreenSaver::~DBusScreenSaver() {
    release();
}

void DBusScreenSaver::inhibit(const QString& reason) {
    // Withdraws a release still waiting for the reply: inhibit, release, inhibit during one Asking
    // ends Held, with the first call's reason.
    releaseWanted_ = false;
    if (state_ != State::Idle)
        return;
    if (!bus_.isConnected()) {
        qCInfo(lcScreenSaver) << "no session bus: the screen may blank";
        return;
    }
    ask(0, reason);
}

void DBusScreenSaver::release() {
    if (state_ == State::Asking)
        releaseWanted_ = true;
    else if (state_ == State::Held)
        giveBack();
}

void DBusScreenSaver::ask(int route, const QString& reason) {
    state_ = State::Asking;
    QDBusMessage call;
    if (route == kPortalRoute) {
        call = QDBusMessage::createMethodCall(
            portal::kService.toString(), portal::kObjectPath.toString(),
            portal::kInterface.toString(), QStringLiteral("Inhibit"));
        // No parent window: the portal shows nothing for an idle inhibition.
        call << QString() << portal::kIdle << QVariantMap{{QStringLiteral("reason"), reason}};
    } else {
        call = screenSaverCall(route, QStringLiteral("Inhibit"));
        call << application_ << reason;
    }
    // The watcher is a child of this object, so destroying the object also ends the wait and the
    // callback cannot run on a dead one.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, route, reason](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                answered(finished, route, reason);
            });
}

void DBusScreenSaver::answered(QDBusPendingCallWatcher* call, int route, const QString& reason) {
    QDBusError error;
    if (route == kPortalRoute) {
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        if (reply.isError())
            error = reply.error();
        else
            request_ = reply.value().path();
    } else {
        // A reply whose type is not the expected one counts as an error too, so cookie_ is only
        // set from a real number.
        const QDBusPendingReply<uint> reply = *call;
        if (reply.isError())
            error = reply.error();
        else
            cookie_ = reply.value();
    }
    if (error.isValid()) {
        // The screen saver's other path when its object is elsewhere; the portal when the
        // screen saver is missing or refuses; nothing after the portal.
        int next = kRouteCount;
        // With two paths the portal is route 2: UnknownObject at route 0 leads to 1 and at route 1
        // to 2, while any other error at route 0 skips straight to 2. A failure at 2 leaves next
        // at 3, which ends the search.
        if (route < kPortalRoute)
            next = tryNextPath(error) && route + 1 < kPortalRoute ? route + 1 : kPortalRoute;
        // A waiting release ends the search here, since a further success would be given back at
        // once.
        if (next < kRouteCount && !releaseWanted_) {
            ask(next, reason);
            return;
        }
        qCInfo(lcScreenSaver) << "the screen may blank:" << error.message();
        state_ = State::Idle;
        releaseWanted_ = false;
        return;
    }
    // State and route are set before the flag is tested because giveBack picks its message by
    // route_ and then moves the state to Idle.
    state_ = State::Held;
    route_ = route;
    if (releaseWanted_)
        giveBack();
}

void DBusScreenSaver::giveBack() {
    QDBusMessage call;
    if (route_ == kPortalRoute) {
        call = QDBusMessage::createMethodCall(portal::kService.toString(), request_,
                                              portal::kRequestInterface.toString(),
                                              QStringLiteral("Close"));
    } else {
        call = screenSaverCall(route_, QStringLiteral("UnInhibit"));
        call << cookie_;
    }
    // No reply is awaited, so the state is Idle at once and a following inhibit asks afresh from
    // route 0.
    bus_.send(call);
    state_ = State::Idle;
    releaseWanted_ = false;
}

} // namespace lyravo

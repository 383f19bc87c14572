#include "platform/dbusscreensaver.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

#include <iterator>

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

void DBusScreenSaver::ask(int pathIndex, const QString& reason) {
    state_ = State::Asking;
    QDBusMessage call = screenSaverCall(pathIndex, QStringLiteral("Inhibit"));
    call << application_ << reason;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, pathIndex, reason](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                answered(finished, pathIndex, reason);
            });
}

void DBusScreenSaver::answered(QDBusPendingCallWatcher* call, int pathIndex,
                               const QString& reason) {
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        const int next = pathIndex + 1;
        if (tryNextPath(reply.error()) && next < int(std::size(screensaver::kObjectPaths)) &&
            !releaseWanted_) {
            ask(next, reason);
            return;
        }
        qCInfo(lcScreenSaver) << "the screen may blank:" << reply.error().message();
        state_ = State::Idle;
        releaseWanted_ = false;
        return;
    }
    state_ = State::Held;
    pathIndex_ = pathIndex;
    cookie_ = reply.value();
    if (releaseWanted_)
        giveBack();
}

void DBusScreenSaver::giveBack() {
    QDBusMessage call = screenSaverCall(pathIndex_, QStringLiteral("UnInhibit"));
    call << cookie_;
    bus_.send(call);
    state_ = State::Idle;
    releaseWanted_ = false;
}

} // namespace lyravo

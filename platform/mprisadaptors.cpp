/*
 * Forwards D-Bus property reads and method calls to the MprisMediaControls object, keeping no
 * playback state here. Reads return what the player last published; method calls become signals of
 * the controls object, except for the three with empty bodies.
 */
#include "platform/mprisadaptors.h"

#include "platform/mprismediacontrols.h"

namespace lyravo {

// Being a child of the controls object is what lets Qt D-Bus find the adaptor when that object is
// registered with ExportAdaptors.
MprisRootAdaptor::MprisRootAdaptor(MprisMediaControls& controls)
    : QDBusAbstractAdaptor(&controls)
    , controls_(controls) {}

QString MprisRootAdaptor::identity() const {
    return mpris::kIdentity.toString();
}

QString MprisRootAdaptor::desktopEntry() const {
    return controls_.desktopEntry();
}

void MprisRootAdaptor::Raise() {
    Q_EMIT controls_.raiseRequested();
}

void MprisRootAdaptor::Quit() {
    Q_EMIT controls_.quitRequested();
}

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisMediaControls& controls)
    : QDBusAbstractAdaptor(&controls)
    , controls_(controls) {}

QString MprisPlayerAdaptor::playbackStatus() const {
    return controls_.playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const {
    return controls_.metadata();
}

double MprisPlayerAdaptor::volume() const {
    return controls_.volume();
}

// Only a request: volume() keeps returning the old value until the player publishes the new one.
void MprisPlayerAdaptor::setVolume(double volume) {
    controls_.requestVolume(volume);
}

void MprisPlayerAdaptor::Next() {
    Q_EMIT controls_.nextRequested();
}

void MprisPlayerAdaptor::Previous() {
    Q_EMIT controls_.previousRequested();
}

void MprisPlayerAdaptor::Pause() {
    Q_EMIT controls_.pauseRequested();
}

// Passed on without consulting the playback status; the receiver picks between playing and
// pausing.
void MprisPlayerAdaptor::PlayPause() {
    Q_EMIT controls_.playPauseRequested();
}

void MprisPlayerAdaptor::Stop() {
    Q_EMIT controls_.stopRequested();
}

void MprisPlayerAdaptor::Play() {
    Q_EMIT controls_.playRequested();
}

void MprisPlayerAdaptor::Seek(qlonglong) {}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath&, qlonglong) {}

void MprisPlayerAdaptor::OpenUri(const QString&) {}

} // namespace lyravo

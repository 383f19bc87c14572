/*
 * Keeps the last published title, playback state and volume, and offers them on D-Bus once start()
 * has taken a name. The publish methods drop unchanged values, store the rest and pass them to
 * announce(); the adaptors read the stored values. Requests travel the other way as signals and
 * leave the stored values alone. A non-empty serviceName_ marks a successful start, which
 * announcing and cleaning up depend on.
 */
#include "platform/mprismediacontrols.h"

#include "platform/mprisadaptors.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace lyravo {
namespace {

constexpr QStringView kPropertiesInterface = u"org.freedesktop.DBus.Properties";
constexpr QStringView kNoTrack = u"/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr QStringView kTrackPath = u"/org/lyravo/Lyravo/track/";

// A session's bus is named by the environment or sits at $XDG_RUNTIME_DIR/bus; without
// either, libdbus would try to auto-launch a bus of its own for us.
bool sessionHasBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + u"/bus");
}

QString playbackName(MediaControls::Playback state) {
    switch (state) {
    case MediaControls::Playback::Playing:
        return QStringLiteral("Playing");
    case MediaControls::Playback::Paused:
        return QStringLiteral("Paused");
    case MediaControls::Playback::Stopped:
        return QStringLiteral("Stopped");
    }
    // A new Playback value needs its own case above, since reaching this point is undefined
    // behaviour.
    Q_UNREACHABLE();
}

Q_LOGGING_CATEGORY(lcMpris, "lyravo.mpris", QtWarningMsg)

} // namespace

MprisMediaControls::MprisMediaControls(const QDBusConnection& bus, const QString& desktopEntry)
    : bus_(bus)
    , desktopEntry_(desktopEntry) {
    // Owned by this object, which they export.
    new MprisRootAdaptor(*this);
    new MprisPlayerAdaptor(*this);
}

MprisMediaControls::~MprisMediaControls() {
    // A failed start() leaves nothing registered, so without a name there is nothing to undo.
    if (serviceName_.isEmpty())
        return;
    bus_.unregisterObject(mpris::kObjectPath.toString());
    bus_.unregisterService(serviceName_);
}

QDBusConnection MprisMediaControls::sessionBus() {
    if (sessionHasBus())
        return QDBusConnection::sessionBus();
    // A name no connection was made under: a connection that is not connected.
    return QDBusConnection(QStringLiteral("lyravo-no-session-bus"));
}

bool MprisMediaControls::start() {
    if (!serviceName_.isEmpty())
        return true;
    if (!bus_.isConnected()) {
        qCInfo(lcMpris) << "no session bus: no media controls";
        return false;
    }
    // The object is exported before a name is requested, so a client that sees the name appear
    // finds the object already there.
    if (!bus_.registerObject(mpris::kObjectPath.toString(), this,
                             QDBusConnection::ExportAdaptors)) {
        qCWarning(lcMpris) << "media controls not offered:" << bus_.lastError().message();
        return false;
    }
    const QString name = mpris::kServiceName.toString();
    const QString instanceName =
        name + u".instance" + QString::number(QCoreApplication::applicationPid());
    // The plain name is tried first; if it is taken, process 4321 asks for the one ending in
    // ".instance4321".
    for (const QString& candidate : {name, instanceName}) {
        if (bus_.registerService(candidate)) {
            serviceName_ = candidate;
            return true;
        }
    }
    // Takes the export back, so a later start() can register the object again.
    bus_.unregisterObject(mpris::kObjectPath.toString());
    qCWarning(lcMpris) << "media controls not offered: the bus names are taken";
    return false;
}

void MprisMediaControls::publishTitle(const QString& title) {
    if (title == title_)
        return;
    title_ = title;
    // Each change gets a new track id, even when two titles follow an empty one: "A", "" and "B"
    // give track 1, kNoTrack and track 3.
    ++track_;
    announce({{QStringLiteral("Metadata"), metadata()}});
}

void MprisMediaControls::publishPlayback(Playback state) {
    if (state == playback_)
        return;
    playback_ = state;
    announce({{QStringLiteral("PlaybackStatus"), playbackStatus()}});
}

void MprisMediaControls::publishVolume(double volume) {
    // NaN would pass through the clamp and, being unequal to everything, would be stored and
    // announced.
    if (std::isnan(volume))
        return;
    // Clamped before the comparison: at volume 1, publishing 1.4 counts as unchanged and sends no
    // signal.
    volume = std::clamp(volume, 0.0, 1.0);
    if (volume == volume_)
        return;
    volume_ = volume;
    announce({{QStringLiteral("Volume"), volume_}});
}

QString MprisMediaControls::playbackStatus() const {
    return playbackName(playback_);
}

QVariantMap MprisMediaControls::metadata() const {
    if (title_.isEmpty())
        return {{QStringLiteral("mpris:trackid"),
                 QVariant::fromValue(QDBusObjectPath(kNoTrack.toString()))}};
    // The id is wrapped as a QDBusObjectPath so that it travels as a D-Bus object path, not as a
    // plain string.
    return {{QStringLiteral("mpris:trackid"),
             QVariant::fromValue(QDBusObjectPath(kTrackPath + QString::number(track_)))},
            {QStringLiteral("xesam:title"), title_}};
}

void MprisMediaControls::requestVolume(double volume) {
    if (std::isnan(volume)) {
        qCWarning(lcMpris) << "volume refused: not a number";
        return;
    }
    Q_EMIT volumeRequested(std::clamp(volume, 0.0, 1.0));
}

// Only the player interface has properties that change.
void MprisMediaControls::announce(const QVariantMap& changed) {
    // Changes made before start() are not queued; clients get them by reading the properties.
    if (serviceName_.isEmpty())
        return;
    QDBusMessage signal =
        QDBusMessage::createSignal(mpris::kObjectPath.toString(), kPropertiesInterface.toString(),
                                   QStringLiteral("PropertiesChanged"));
    // The last argument lists properties whose values must be fetched again. It is empty because
    // the new values are in the signal, but it still has to be sent to complete the signature.
    signal << mpris::kPlayerInterface.toString() << changed << QStringList();
    bus_.send(signal);
}

} // namespace lyravo

#pragma once

#include "platform/mediacontrols.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

namespace lyravo {

namespace mpris {
inline constexpr QStringView kServiceName = u"org.mpris.MediaPlayer2.lyravo";
inline constexpr QStringView kObjectPath = u"/org/mpris/MediaPlayer2";
inline constexpr QStringView kRootInterface = u"org.mpris.MediaPlayer2";
inline constexpr QStringView kPlayerInterface = u"org.mpris.MediaPlayer2.Player";
inline constexpr QStringView kIdentity = u"Lyravo Player";
} // namespace mpris

// MPRIS2 on a D-Bus connection: the service org.mpris.MediaPlayer2.lyravo (a second player
// takes org.mpris.MediaPlayer2.lyravo.instance<process id>) with the object
// /org/mpris/MediaPlayer2. Property changes go out as PropertiesChanged signals. Without a
// connected bus it does nothing, silently.
class MprisMediaControls final : public MediaControls {
    Q_OBJECT
public:
    // `desktopEntry` names the launcher entry without ".desktop".
    MprisMediaControls(const QDBusConnection& bus, const QString& desktopEntry);
    ~MprisMediaControls() override;

    // The user's session bus, or a connection that is not connected when the session has
    // none. It never starts a bus of its own (no auto-launch).
    static QDBusConnection sessionBus();

    // Registers the object and a service name; false when there is no bus or both names
    // are taken.
    bool start();
    // The name taken by start(); empty before or without one.
    const QString& serviceName() const { return serviceName_; }

    void publishTitle(const QString& title) override;
    void publishPlayback(Playback state) override;
    void publishVolume(double volume) override;

    // What the D-Bus interfaces read and ask; see mprisadaptors.h.
    const QString& desktopEntry() const { return desktopEntry_; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    double volume() const { return volume_; }
    // Negative volumes count as 0 and those above 1 as 1; a volume that is no number is
    // refused.
    void requestVolume(double volume);

private:
    void announce(const QVariantMap& changed);

    QDBusConnection bus_;
    QString desktopEntry_;
    QString serviceName_;
    QString title_;
    quint64 track_ = 0; // counts the titles published, for mpris:trackid
    Playback playback_ = Playback::Stopped;
    double volume_ = 1.0;
};

} // namespace lyravo

#pragma once

#include <QObject>
#include <QString>

namespace lyravo {

// The desktop's media controls (media keys, panel applets, the lock screen, playerctl): what
// the player publishes for them to show, and what they ask of the player. The requests
// arrive as signals on the window thread; the receiver decides what each does.
class MediaControls : public QObject {
    Q_OBJECT
public:
    enum class Playback { Playing, Paused, Stopped };

    using QObject::QObject;

    // The title of what plays; empty when nothing is known.
    virtual void publishTitle(const QString& title) = 0;
    virtual void publishPlayback(Playback state) = 0;
    // Between 0 and 1.
    virtual void publishVolume(double volume) = 0;

Q_SIGNALS:
    void playRequested();
    void pauseRequested();
    void playPauseRequested();
    void stopRequested();
    void nextRequested();
    void previousRequested();
    // Always a number between 0 and 1: the controls refuse or clamp anything else.
    void volumeRequested(double volume);
    void raiseRequested();
    void quitRequested();
};

} // namespace lyravo

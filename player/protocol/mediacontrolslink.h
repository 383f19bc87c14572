#pragma once

#include "platform/mediacontrols.h"

#include <QObject>
#include <QPointer>

namespace lyravo {

class Forms;
class frmMain;
enum class Transport;

// Lets the desktop's media controls drive the player the way its own controls do: play,
// pause, stop, next and previous press the page's transport controls, the volume goes to
// the page's setVolume, raise brings the player to the front and quit closes it as the
// page's "exit" does. The controls are told the title the taskbar window shows and the
// playback state last asked for, by any of the player's controls.
//
// Requests that come while no page can take them (before the main window is there, after
// it has closed) do nothing. Both objects must outlive the link.
class MediaControlsLink final : public QObject {
    Q_OBJECT
public:
    MediaControlsLink(Forms& forms, MediaControls& controls);

private:
    void watch(QWidget* window);
    // The main window while it takes requests; nullptr otherwise.
    frmMain* player();
    void press(Transport control);
    void playPause();
    void setVolume(double volume);
    void raise();
    void quit();
    void transportPressed(Transport control);

    Forms& forms_;
    MediaControls& controls_;
    MediaControls::Playback playback_ = MediaControls::Playback::Stopped;
};

} // namespace lyravo

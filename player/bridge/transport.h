#pragma once

#include <QString>

namespace lyravo {

class frmMain;

// The page's player controls. The frame's transport buttons, the lyravo:controls/ links and
// the desktop's media controls all press them through here, so each makes the same page call.
enum class Transport {
    Back,    // getPrevPlaylist()
    Play,    // play()
    Pause,   // pause()
    Stop,    // stop()
    Forward, // getNextPlaylist()
};

// Makes the control's page call (a failing call is ignored) and tells the main window's
// transportPressed() listeners.
void pressTransport(frmMain& main, Transport control);

// The page's volume: `setVolume` with the value as one quoted literal, taken as it is.
void setPageVolume(frmMain& main, const QString& value);

// The page's "exit": the command channel stops for good and the main window closes, which
// runs the shutdown.
void exitPlayer(frmMain& main);

} // namespace lyravo

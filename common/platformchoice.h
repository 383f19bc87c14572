#pragma once

#include <QByteArray>

namespace lyravo {

// What a windowed program's environment says about the display it runs on.
struct DisplayEnvironment {
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM: the user's own choice
    QByteArray waylandDisplay; // WAYLAND_DISPLAY
    QByteArray display;        // DISPLAY: an X server, Xwayland in a Wayland session
    QByteArray sessionType;    // XDG_SESSION_TYPE
};

DisplayEnvironment currentDisplayEnvironment();

// The platform the program runs on, or empty where Qt's own choice stands. The windows place
// themselves (centred, the mini player in the lower right corner, topmost), which X allows and
// Wayland does not: in a Wayland session that also serves X programs they run through X; on
// Wayland alone they run natively. The user's QT_QPA_PLATFORM always wins.
QByteArray chosenPlatform(const DisplayEnvironment& environment);

// Applies the choice to this process. Called at the top of main(), before the application
// object exists.
void choosePlatform();

// The window system decides where windows go (Wayland): a window can neither be placed nor
// wait off the screen. Asked of the running application.
bool windowSystemPlacesWindows();

} // namespace lyravo

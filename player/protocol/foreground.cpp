#include "player/protocol/foreground.h"

#include <QWidget>

namespace lyravo {

bool ForceFore(QWidget& window) {
    // A minimised window is never in front, whatever the window system calls active.
    if (window.isActiveWindow() && !window.isMinimized())
        return true;
    if (window.isMinimized())
        window.showNormal();
    else
        window.show();
    window.raise();
    window.activateWindow();
    return window.isActiveWindow();
}

} // namespace lyravo

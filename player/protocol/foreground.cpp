#include "player/protocol/foreground.h"

#include <QWidget>

namespace lyravo {

bool ForceFore(QWidget& window) {
    if (window.isActiveWindow())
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

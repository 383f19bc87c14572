#include "player/chrome/framelayout.h"

namespace lyravo {

FrameLayout frameLayout(QSize window) {
    const int w = window.width();
    const int h = window.height();
    FrameLayout layout;
    layout.browser = QRect(frame::kBrowserTopLeft, QSize(w - 190, h - 470));
    layout.closeLeft = w - 450;
    layout.maximizeLeft = w - 810;
    layout.minimizeLeft = w - 1170;
    layout.collapseLeft = w - 1530;
    layout.topRightCorner = {w - 1835, 0};
    layout.rightEdge = QRect(w - 835, 0, 825, h);
    layout.leftEdge = QRect(0, 0, 825, h);
    layout.topStrip = QRect(0, 0, w, 1095);
    layout.bottomRightCorner = {w - 1825, h - 1105};
    layout.bottomStrip = QRect(0, h - 1030, w, 1020);
    layout.bottomLeftCorner = {0, h - 1105};
    layout.sizeGrip = QRect(w - 135, h - 135, 135, 135);
    return layout;
}

} // namespace lyravo

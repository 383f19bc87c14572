/*
 * Shapes and places top-level windows through Qt calls alone: a mask for rounded corners, window
 * flags for the taskbar and the stacking level, an opacity, and a property that serves as a
 * marker. Nothing is kept here between calls; the state lives on the widget passed in.
 * showWithoutActivating builds on SetTopmostWindow.
 */
#include "common/windowshape.h"

#include <QPainterPath>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace lyravo {

QRegion roundedRegion(QPoint from, QPoint to) {
    // From (0, 0) to (100, 50) this gives a 99 × 49 area. Points too close together or in the
    // wrong order give an empty region, and applyRoundedRegion then leaves the window's mask
    // alone.
    const QRect area(from, QSize(to.x() - from.x() - 1, to.y() - from.y() - 1));
    if (area.width() <= 0 || area.height() <= 0)
        return {};
    QPainterPath path;
    path.addRoundedRect(area, kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
}

void applyRoundedRegion(QWidget& window, int inset) {
    const QRegion region = roundedRegion({0, 0}, {window.width() - inset, window.height() - inset});
    if (!region.isEmpty())
        window.setMask(region);
}

void applyTaskbarMinimizeBit(QWidget& window) {
    window.setWindowFlag(Qt::WindowMinimizeButtonHint, true);
}

void applyDropShadow(QWidget& window) {
    window.setProperty("lyravoDropShadow", true);
}

bool hasDropShadow(const QWidget& window) {
    return window.property("lyravoDropShadow").toBool();
}

void SetLayeredOpacity(QWidget& window, int alpha) {
    window.setWindowOpacity(std::clamp(alpha, 0, 255) / 255.0);
}

void SetTopmostWindow(QWidget& window, bool topmost) {
    if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost)
        return;
    // Changing a flag takes a shown window off the screen; it comes back where it was.
    const bool visible = window.isVisible();
    const QPoint position = window.pos();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    if (visible) {
        window.move(position);
        window.show();
    }
}

void showWithoutActivating(QWidget& window, bool topmost) {
    SetTopmostWindow(window, topmost);
    const bool wasSet = window.testAttribute(Qt::WA_ShowWithoutActivating);
    window.setAttribute(Qt::WA_ShowWithoutActivating, true);
    window.show();
    // The earlier value goes back, so later shows of the window behave as before.
    window.setAttribute(Qt::WA_ShowWithoutActivating, wasSet);
}

} // namespace lyravo

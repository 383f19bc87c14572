#include "common/windowshape.h"

#include <QPainterPath>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace lyravo {

void applyRoundedRegion(QWidget& window, int inset) {
    const int width = window.width() - inset;
    const int height = window.height() - inset;
    if (width <= 0 || height <= 0)
        return;
    QPainterPath path;
    path.addRoundedRect(0, 0, width, height, kCornerEllipse / 2.0, kCornerEllipse / 2.0);
    window.setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void applyDropShadow(QWidget& window) {
    window.setProperty("lyravoDropShadow", true);
}

bool hasDropShadow(const QWidget& window) {
    return window.property("lyravoDropShadow").toBool();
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

} // namespace lyravo

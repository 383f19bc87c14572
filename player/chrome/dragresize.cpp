#include "player/chrome/dragresize.h"

namespace lyravo {

DragGrab grabFrame(QPoint pointer, const QRect& window, QSize band) {
    DragGrab grab;
    grab.offset = pointer - window.topLeft();
    grab.rightBand = grab.offset.x() > window.width() - band.width();
    grab.bottomBand = grab.offset.y() > window.height() - band.height();
    return grab;
}

Qt::Edges resizeEdges(const DragGrab& grab) {
    Qt::Edges edges;
    edges.setFlag(Qt::RightEdge, grab.rightBand);
    edges.setFlag(Qt::BottomEdge, grab.bottomBand);
    return edges;
}

QPoint grabPointerPlacement(const DragGrab& grab, QPoint pointer, const QRect& window) {
    if (grab.rightBand)
        pointer = {window.left() + window.width(), window.top() + grab.offset.y()};
    if (grab.bottomBand)
        pointer = {window.left() + grab.offset.x(), window.top() + window.height()};
    return pointer;
}

QRect dragGeometry(const DragGrab& grab, QPoint pointer, const QRect& window, QSize minimum,
                   QSize band, bool miniplayer) {
    if (!grab.resizes())
        return QRect(pointer - grab.offset, window.size());
    if (miniplayer)
        return window;
    const int width = pointer.x() - window.left();
    const int height = pointer.y() - window.top();
    QRect resized = window;
    resized.setWidth(grab.rightBand && width > 2 * band.width() && width > minimum.width()
                         ? width
                         : minimum.width());
    resized.setHeight(grab.bottomBand && height > 2 * band.height() && height > minimum.height()
                          ? height
                          : minimum.height());
    return resized;
}

} // namespace lyravo

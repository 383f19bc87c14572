#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

namespace lyravo {

// The press-and-drag routine of the main window, in twips: a press on the top frame moves
// the window with the pointer, a press within the band along the right or bottom edge
// resizes it instead, never below the smallest size.
struct DragGrab {
    QPoint offset; // from the window's top-left corner to the pointer at the press
    bool rightBand = false;
    bool bottomBand = false;

    bool resizes() const { return rightBand || bottomBand; }
};

DragGrab grabFrame(QPoint pointer, const QRect& window, QSize band);
// The edges a resize grab holds, as the window system names them: the right edge, the bottom
// edge or both (none for a move).
Qt::Edges resizeEdges(const DragGrab& grab);
// Where the pointer is put at a press in a band: onto the right edge at the same height,
// then onto the bottom edge at the place of the press (a press on the size grip does both
// and ends on the bottom edge). Unchanged outside the bands.
QPoint grabPointerPlacement(const DragGrab& grab, QPoint pointer, const QRect& window);
// The window's geometry for a pointer position during the drag. A resize keeps the left
// and top edges; a side whose band was not grabbed, or that would come below twice the
// band or the smallest size, gets the smallest size. In the mini player a resize changes
// nothing.
QRect dragGeometry(const DragGrab& grab, QPoint pointer, const QRect& window, QSize minimum,
                   QSize band, bool miniplayer);

} // namespace lyravo

#pragma once

#include <QList>
#include <QLoggingCategory>
#include <QSize>
#include <Qt>

class QWidget;

namespace lyravo {

// Where each drag went: to the window system or the manual drag (lyravo.windowdrag).
Q_DECLARE_LOGGING_CATEGORY(lcWindowDrag)

// Lets the user drag a frameless window by the given handles (its background picture and
// its title text): a press on a handle, with any button, remembers where within the handle
// the pointer is; each move with the left button alone down then moves the window by the
// pointer's travel within that handle. Where the window system moves windows itself (a window
// manager on X11, a Wayland compositor) the drag is handed to it at the first such move.
// The handles stay owned by the window.
void installGrabPointDrag(QWidget& window, const QList<QWidget*>& handles);

// Hands a drag the pointer has begun on the window, with the left button held, to the window
// system, which then moves the window with the pointer (and gives the desktop's snapping).
// False where it offers none, a bare X server for one: the caller moves the window itself.
bool startSystemMove(QWidget& window);
// The same for a resize by the given edges. The window system keeps the window at least
// `minimum` (pixels) large until the pointer is back on the window after the resize.
bool startSystemResize(QWidget& window, Qt::Edges edges, QSize minimum);

// Ctrl+N (with or without other modifiers) is discarded before any control of the window
// sees it, so the hosted page cannot open a browser window of its own.
void discardCtrlN(QWidget& window);

} // namespace lyravo

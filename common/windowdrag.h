#pragma once

#include <QList>

class QWidget;

namespace lyravo {

// Lets the user drag a frameless window by the given handles (its background picture and
// its title text): a press on a handle, with any button, remembers where within the handle
// the pointer is; each move with the left button alone down then moves the window by the
// pointer's travel within that handle. The handles stay owned by the window.
void installGrabPointDrag(QWidget& window, const QList<QWidget*>& handles);

// Ctrl+N (with or without other modifiers) is discarded before any control of the window
// sees it, so the hosted page cannot open a browser window of its own.
void discardCtrlN(QWidget& window);

} // namespace lyravo

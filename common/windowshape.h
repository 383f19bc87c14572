#pragma once

#include <QRect>
#include <QRegion>

class QWidget;

namespace lyravo {

// Frameless windows are clipped to a rounded rectangle with 9 × 9 pixel corner ellipses.
inline constexpr int kCornerEllipse = 9;

// The rounded rectangle between two corner points (pixels) as a region. As with the round
// rectangles of the window system the frame art was drawn for, the far corner lies just
// outside: (0, 0) to (w, h) leaves out the last column and row of a w × h window, which the
// frame pieces do not cover.
QRegion roundedRegion(QPoint from, QPoint to);
// Clips the window to the rounded rectangle from (0, 0) to (width - inset, height - inset).
void applyRoundedRegion(QWidget& window, int inset);
// Lets the taskbar minimise and restore a frameless window.
void applyTaskbarMinimizeBit(QWidget& window);
// Asks for a drop shadow. Window systems draw none for frameless windows, so the request
// is recorded on the window (property "lyravoDropShadow") and has no effect of its own.
void applyDropShadow(QWidget& window);
bool hasDropShadow(const QWidget& window);
// The whole window's opacity, 0 (transparent) to 255 (opaque).
void SetLayeredOpacity(QWidget& window, int alpha);
// Places the window above every window that is not topmost (true) or back among them
// (false), without moving or resizing it.
void SetTopmostWindow(QWidget& window, bool topmost);
// Shows the window at the chosen level without activating, moving or resizing it.
void showWithoutActivating(QWidget& window, bool topmost);

} // namespace lyravo

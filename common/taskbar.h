#pragma once

class QWidget;

namespace lyravo {

// Keeps the window out of the taskbar (and the pager) every time it is shown: the player's
// one taskbar button is its taskbar window; the main window and the frameless companions
// do without. A platform without the notion leaves the window as it is.
void keepOutOfTaskbar(QWidget& window);

} // namespace lyravo

#pragma once

class QWidget;

namespace lyravo {

// Brings the window to the front: restored when minimised, raised and activated. True when
// it is the active window afterwards (a window manager may refuse or activate later).
bool ForceFore(QWidget& window);

} // namespace lyravo

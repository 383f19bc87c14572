#pragma once

#include <QString>

namespace lyravo {

// The desktop's screen saver: while asked, the screen stays on (no blanking, no locking for
// idleness).
class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;

    // Keeps the screen on, telling the desktop why; asking again while held does nothing.
    virtual void inhibit(const QString& reason) = 0;
    // Lets the screen blank again; nothing when not held.
    virtual void release() = 0;
};

} // namespace lyravo

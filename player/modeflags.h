#pragma once

#include <QString>

// Mode flags are texts holding "true" or "false". Most readers ignore letter case; a few
// compare exactly. Each reader uses the comparison its rule names, from here.
namespace lyravo {

// "true" without regard to case: the main window's size-mode flags (maximize, miniplayer,
// fullscreenb, enlargelock) where the window and its frame read them, and the splash's
// sLock.
inline bool isTrue(const QString& flag) {
    return flag.compare(u"true", Qt::CaseInsensitive) == 0;
}

// "false" without regard to case. Where a routine acts on anything but "false" (the
// maximise toggle, the mini-player toggle's lock, the reload test of sLock), an unexpected
// text counts as set.
inline bool isFalse(const QString& flag) {
    return flag.compare(u"false", Qt::CaseInsensitive) == 0;
}

// "true" with letter case counting: the lyravo: link actions' enlargelock and the toast's
// Notify, and the chat search's miniplayer.
inline bool isTrueExactly(const QString& flag) {
    return flag == u"true";
}

} // namespace lyravo

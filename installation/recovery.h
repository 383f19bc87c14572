#pragma once

#include <QString>

namespace lyravo {

// Puts the program folder in order after an updater that was killed during an installation:
// an incomplete installation is taken back, a completed one kept. Nothing happens while an
// updater runs (it owns the folder then) or when no installation was left behind. True when
// files of the program folder were put back or kept, so that a program started from the
// folder should start again from its files as they are now.
bool recoverInterruptedUpdate(const QString& programFolder);

} // namespace lyravo

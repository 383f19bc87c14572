#pragma once

#include <QtGlobal>

namespace lyravo {

// True while the process with this id exists and has not ended (a zombie has ended), whoever
// owns it; read from /proc. Ids outside pid_t, 0 and negative ones are no process.
bool processRunning(qint64 id);

} // namespace lyravo

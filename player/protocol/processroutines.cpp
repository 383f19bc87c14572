/*
 * Finds a running process by executable name in a fresh process list and ends the first match; an
 * id of 0 means no match, and then nothing is ended.
 */
#include "player/protocol/processroutines.h"

#include "platform/processes.h"

namespace lyravo {

qint64 FindProcessByName(Processes& processes, const QString& name) {
    const QList<ProcessEntry> running = processes.list();
    for (const ProcessEntry& entry : running) {
        if (entry.executableName.compare(name, Qt::CaseInsensitive) == 0)
            return entry.id;
    }
    return 0;
}

bool KillProcessByName(Processes& processes, const QString& name) {
    const qint64 id = FindProcessByName(processes, name);
    if (id == 0)
        return false;
    processes.terminate(id);
    return true;
}

} // namespace lyravo

#pragma once

#include "platform/processes.h"

namespace lyravo {

// Processes read from /proc. Only processes owned by the real user id of this program are
// listed and ended; a process whose executable cannot be read (kernel threads, zombies) is
// left out.
class ProcProcesses final : public Processes {
public:
    QList<ProcessEntry> list() override;
    // SIGKILL, without waiting for the process to go.
    bool terminate(qint64 id) override;
    // The state in /proc/<id>/stat.
    bool isRunning(qint64 id) override;
    std::optional<qint64> startDetached(const QString& program,
                                        const QString& workingFolder) override;
    // QProcess in a local event loop that ends on the process's finished or error signal.
    bool runHiddenAndWait(const QString& program, const QStringList& arguments,
                          const QString& workingFolder,
                          const std::function<void(qint64 id)>& started) override;
};

} // namespace lyravo

#pragma once

#include "platform/processes.h"

#include <QList>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace lyravo::test {

struct ProcessRun {
    QString program;
    QStringList arguments;
    QString workingFolder;
    qint64 id = 0;
};

// Lists `running` as it is (keep it in ascending id order, as the real list is). Every
// terminate() is recorded; when it succeeds the process leaves `running`.
class FakeProcesses final : public Processes {
public:
    QList<ProcessEntry> list() override { return running; }
    bool terminate(qint64 id) override {
        terminated.append(id);
        if (!terminateSucceeds)
            return false;
        return running.removeIf([id](const ProcessEntry& entry) { return entry.id == id; }) > 0;
    }
    bool isRunning(qint64 id) override {
        return std::any_of(running.begin(), running.end(),
                           [id](const ProcessEntry& entry) { return entry.id == id; });
    }
    // Recorded like a run; the started program is not listed.
    std::optional<qint64> startDetached(const QString& program,
                                        const QString& workingFolder) override {
        runs.append({program, {}, workingFolder, runsSucceed ? nextRunId : 0});
        if (!runsSucceed)
            return std::nullopt;
        return nextRunId++;
    }
    // Records the run; when it starts, `duringRun` stands for whatever happens while the
    // program runs (a test writes the program's output files or presses buttons there).
    bool runHiddenAndWait(const QString& program, const QStringList& arguments,
                          const QString& workingFolder,
                          const std::function<void(qint64 id)>& started) override {
        runs.append({program, arguments, workingFolder, runsSucceed ? nextRunId : 0});
        if (!runsSucceed)
            return false;
        const ProcessRun run = runs.constLast();
        ++nextRunId;
        if (started)
            started(run.id);
        if (duringRun)
            duringRun(run);
        return true;
    }

    QList<ProcessEntry> running;
    QList<qint64> terminated;
    bool terminateSucceeds = true;
    QList<ProcessRun> runs;
    bool runsSucceed = true;
    qint64 nextRunId = 7000;
    std::function<void(const ProcessRun& run)> duringRun;
};

} // namespace lyravo::test

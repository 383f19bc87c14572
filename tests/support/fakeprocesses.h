#pragma once

#include "platform/processes.h"

#include <QList>

namespace lyravo::test {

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

    QList<ProcessEntry> running;
    QList<qint64> terminated;
    bool terminateSucceeds = true;
};

} // namespace lyravo::test

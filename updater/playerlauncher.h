#pragma once

#include "platform/procprocesses.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace lyravo {

// The player as the updater starts and watches it.
class PlayerLauncher {
public:
    virtual ~PlayerLauncher() = default;
    // Starts the player of the program folder; its process id, or none when it did not start.
    virtual std::optional<qint64> start() = 0;
    virtual bool isRunning(qint64 processId) = 0;
    // True once the player's first page has loaded (it then marks its mailbox ready).
    virtual bool isReady(qint64 processId) = 0;
    virtual void end(qint64 processId) = 0;
};

class Mailbox;

// The real player: started, watched and ended through the processes of /proc, and found
// ready through the mailboxes' partner markers.
class ProcessPlayerLauncher final : public PlayerLauncher {
public:
    ProcessPlayerLauncher(QString programFolder, Mailbox& mailbox);
    std::optional<qint64> start() override;
    bool isRunning(qint64 processId) override;
    bool isReady(qint64 processId) override;
    void end(qint64 processId) override;

private:
    QString folder_;
    Mailbox& mailbox_;
    ProcProcesses processes_;
};

} // namespace lyravo

/*
 * Forwards starting, liveness checks and ending to the process helper and answers readiness from
 * the mailbox's partner windows; the id returned by start() ties the calls together.
 */
#include "updater/playerlauncher.h"

#include "common/programnames.h"
#include "platform/mailbox.h"

#include <algorithm>

namespace lyravo {

ProcessPlayerLauncher::ProcessPlayerLauncher(QString programFolder, Mailbox& mailbox)
    : folder_(std::move(programFolder))
    , mailbox_(mailbox) {}

// The player does not inherit the updater's output, so nothing waits on it for the player.
std::optional<qint64> ProcessPlayerLauncher::start() {
    return processes_.startDetached(folder_ + u'/' + programs::kPlayer, folder_);
}

bool ProcessPlayerLauncher::isRunning(qint64 processId) {
    return processes_.isRunning(processId);
}

bool ProcessPlayerLauncher::isReady(qint64 processId) {
    // One window must match both conditions, since another player's window may be ready too. With
    // no partner windows the answer is false.
    const QList<PartnerWindow> windows = mailbox_.partnerWindows();
    return std::any_of(windows.begin(), windows.end(), [processId](const PartnerWindow& window) {
        return window.processId == processId && window.ready;
    });
}

void ProcessPlayerLauncher::end(qint64 processId) {
    processes_.terminate(processId);
}

} // namespace lyravo

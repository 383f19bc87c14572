#include "lprotocol/linkhandoff.h"

#include "common/programnames.h"
#include "platform/mailbox.h"
#include "platform/processes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>
#include <QThread>

namespace lyravo {
LinkHandOff::LinkHandOff(Mailbox& mailbox, Options options)
    : mailbox_(mailbox)
    , options_(std::move(options)) {}

QString LinkHandOff::deliver(const QString& link) {
    const QString text = kMisc + link;
    const QDeadlineTimer deadline(options_.startTimeout);
    QSet<qint64> refused; // players that did not take the text; they are not asked again
    std::optional<qint64> started;
    for (;;) {
        bool anyPlayer = false;
        for (const PartnerWindow& window : mailbox_.partnerWindows()) {
            if (refused.contains(window.mailbox))
                continue;
            anyPlayer = true;
            if (!window.ready)
                continue;
            if (mailbox_.send(window.mailbox, text))
                return {};
            refused.insert(window.mailbox);
        }
        if (!anyPlayer && !started) {
            started = options_.startPlayer();
            if (!started)
                return QStringLiteral("cannot start the player");
            continue;
        }
        if (started && !anyPlayer && !options_.isRunning(*started))
            return QStringLiteral("the player ended before its page had loaded");
        if (deadline.hasExpired())
            return QStringLiteral("no player had its page loaded in time");
        QThread::msleep(static_cast<unsigned long>(options_.pollInterval.count()));
    }
}

QString playerProgram() {
    return QCoreApplication::applicationDirPath() + u'/' + programs::kPlayer;
}

// The player does not hold on to this program's output: whoever started the handler and
// reads its output to the end would otherwise wait for the player to end.
LinkHandOff::Options playerBesideThisProgram(Processes& processes) {
    LinkHandOff::Options options;
    options.startPlayer = [&processes] {
        return processes.startDetached(playerProgram(), QCoreApplication::applicationDirPath());
    };
    options.isRunning = [&processes](qint64 processId) { return processes.isRunning(processId); };
    return options;
}

} // namespace lyravo

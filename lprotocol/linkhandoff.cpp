#include "lprotocol/linkhandoff.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/mailbox.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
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
std::optional<qint64> startPlayerProgram() {
    return startDetachedQuietly(playerProgram(), QCoreApplication::applicationDirPath());
}

bool isProcessRunning(qint64 processId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) S ...": the state follows the name's closing parenthesis.
    const QByteArray line = stat.readLine();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd >= 0 && line.size() > nameEnd + 2 && line.at(nameEnd + 2) != 'Z' &&
           line.at(nameEnd + 2) != 'X';
}

} // namespace lyravo

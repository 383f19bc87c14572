// Hand-off between programs: the mailbox texts, the partner search and the search hand-off.

#include "player/protocol/handoff.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/mailbox.h"
#include "platform/shell.h"

namespace lyravo {

bool SendMailText(Mailbox& mailbox, qint64 window, const QString& text) {
    return mailbox.send(window, text);
}

qint64 FindPartnerWindow(Mailbox& mailbox, qint64 mainWindow, qint64 ownMailbox) {
    if (mainWindow == 0 || ownMailbox == 0)
        return 0;
    qint64 partner = 0;
    for (const PartnerWindow& window : mailbox.partnerWindows()) {
        // A closing player sets its property to 0, so the first test passes over it; the second
        // keeps this program from finding itself.
        if (window.mailbox != 0 && window.mailbox != ownMailbox) {
            partner = window.mailbox;
            break;
        }
    }
    // Reached with or without a partner, because the loop breaks instead of returning.
    mailbox.setPartnerProperty(ownMailbox);
    return partner;
}

bool startSearchHandOff(Shell& shell, const QString& term) {
    // The term "a b" gives the single list entry "lyravo:search/a b", blank included.
    return shell.startProgram(inProgramFolder(programs::kProtocolHandler),
                              {QStringLiteral("lyravo:search/") + term}, QString());
}

} // namespace lyravo

// Hand-off between programs: the partner step of the start and the mailbox of the main window.

#include "player/protocol/handoff.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/mailbox.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/protocolurl.h"
#include "player/protocol/textbox.h"

namespace lyravo {

bool SendMailText(Mailbox& mailbox, qint64 window, const QString& text) {
    return mailbox.send(window, text);
}

qint64 FindPartnerWindow(Mailbox& mailbox, qint64 mainWindow, qint64 ownMailbox) {
    if (mainWindow == 0 || ownMailbox == 0)
        return 0;
    qint64 partner = 0;
    for (const PartnerWindow& window : mailbox.partnerWindows()) {
        if (window.mailbox != 0 && window.mailbox != ownMailbox) {
            partner = window.mailbox;
            break;
        }
    }
    mailbox.setPartnerProperty(ownMailbox);
    return partner;
}

bool startSearchHandOff(Shell& shell, const QString& term) {
    return shell.startProgram(inProgramFolder(programs::kProtocolHandler),
                              {QStringLiteral("lyravo:search/") + term}, QString());
}

void frmMain::ConnectPartner() {
    Mailbox& mailbox = platform_.mailbox;
    const qint64 ownMailbox = mailbox.handle();
    if (!forms_.commandLine.isEmpty()) {
        // Started by a program that wants to be the partner: it is told this player's mailbox,
        // and this player stays out of the partner properties.
        const std::optional<qint64> starter = hwndSwitch(forms_.commandLine);
        if (!starter)
            return;
        partnerHandle_ = *starter;
    } else {
        partnerHandle_ = FindPartnerWindow(mailbox, static_cast<qint64>(winId()), ownMailbox);
        if (partnerHandle_ == 0)
            return;
    }
    SendMailText(mailbox, partnerHandle_, kSetPartner + QString::number(ownMailbox));
}

// A text that arrives while the box still holds the same one (a handler of it is waiting in
// a send) is a new text all the same.
void frmMain::receiveMail(const QString& text) {
    if (unloaded_)
        return;
    if (txtComm->text() == text)
        txtComm->setText(QString());
    txtComm->setText(text);
}

void frmMain::txtComm_Change(const QString& text) {
    if (text.isEmpty())
        return;
    const MailText mail = readMailText(text);
    switch (mail.verb) {
    case MailVerb::SetPartner:
        partnerHandle_ = handleFromText(mail.argument);
        SendMailText(platform_.mailbox, partnerHandle_, kConfirmed + text);
        break;
    case MailVerb::Misc:
        Text2->setText(mail.argument);
        break;
    case MailVerb::Confirmed:
        Text2->setText(text);
        break;
    case MailVerb::None:
        break;
    }
    txtComm->setText(QString());
}

void frmMain::Text2_Change(const QString& text) {
    if (text.isEmpty())
        return;
    HandleProtocolUrl(*this, text);
    Text2->setText(QString());
}

} // namespace lyravo

// The main window's mailbox: the partner step of the start, the texts other programs put in,
// and the protocol inbox they lead to.

#include "platform/mailbox.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/handoff.h"
#include "player/protocol/protocolurl.h"
#include "player/protocol/textbox.h"

namespace lyravo {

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

// Hand-off between programs: the partner step of the start and the mailbox of the main window.

#include "player/protocol/handoff.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/mailbox.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "player/forms.h"
#include "player/protocol/protocolurl.h"
#include "player/protocol/textbox.h"
#include "player/startup/frmMain.h"

#include <algorithm>

namespace lyravo {
namespace {

constexpr char16_t kHwnd[] = u"/hwnd";

QString withSingleBlanks(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' || !out.endsWith(u' '))
            out += c;
    }
    return out;
}

} // namespace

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

std::optional<qint64> hwndSwitch(QStringView commandLine) {
    const QString line = withSingleBlanks(commandLine.toString().toLower());
    const qsizetype at = line.indexOf(kHwnd);
    if (at < 0)
        return std::nullopt;
    const qsizetype blank = at + QStringView(kHwnd).size();
    if (blank >= line.size() || line.at(blank) != u' ')
        return std::nullopt;
    const qsizetype end = line.indexOf(u' ', blank + 1);
    const QStringView digits =
        QStringView(line).sliced(blank + 1).left(end < 0 ? line.size() : end - blank - 1);
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The digits are read as a "SetPartner:" handle is; 0 (none, or too large) is no handle.
    const qint64 handle = allDigits ? handleFromText(digits) : 0;
    if (handle == 0)
        return std::nullopt;
    return handle;
}

qint64 handleFromText(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    qint64 handle = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        handle = handle * 10 + (text[at].unicode() - u'0');
        if (handle > kLargestMailboxHandle)
            return 0;
    }
    return handle;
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
    const qsizetype colon = text.indexOf(u':');
    if (colon >= 0) {
        const QString verb = text.left(colon).toLower();
        const QString argument = text.sliced(colon + 1);
        if (verb == u"setpartner") {
            partnerHandle_ = handleFromText(argument);
            SendMailText(platform_.mailbox, partnerHandle_, kConfirmed + text);
        } else if (verb == u"misc") {
            Text2->setText(argument);
        } else if (verb == u"confirmed") {
            Text2->setText(text);
        }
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

#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

namespace lyravo {

class Mailbox;
class Shell;

// Puts the text into the mailbox `window` and returns once its program has handled it; true
// when it was delivered. Texts that arrive meanwhile are handled as they come.
bool SendMailText(Mailbox& mailbox, qint64 window, const QString& text);

// The mailbox handle of the first running program, in the order they set their partner
// properties, whose property is neither 0 nor `ownMailbox`; 0 when there is none. Then sets
// this program's own property, so that programs started later find it. Nothing happens
// when either handle is 0.
qint64 FindPartnerWindow(Mailbox& mailbox, qint64 mainWindow, qint64 ownMailbox);

// A search asked for by a companion page, handed to the player the way an outside page hands
// a link over: the protocol handler of the program folder is started with "lyravo:search/"
// and the term as it came. False when the handler could not be started.
bool startSearchHandOff(Shell& shell, const QString& term);

// The handle named after "/hwnd" in a command line: the switch in any letter case, one or
// more blanks, then a decimal number up to the next blank. None when the switch is missing
// or not followed by a blank and a positive 32-bit number.
std::optional<qint64> hwndSwitch(QStringView commandLine);

// A handle as "SetPartner:" carries it: leading blanks skipped, then the digits up to the
// first other character; no digits, or a number beyond 32 bits, give 0.
qint64 handleFromText(QStringView text);

// What a text in the main window's mailbox asks for: the verb before its first ":" (in any
// letter case) and the text after that colon. Any other text asks for nothing.
enum class MailVerb { None, SetPartner, Misc, Confirmed };
struct MailText {
    MailVerb verb = MailVerb::None;
    QString argument;
};
MailText readMailText(const QString& text);

} // namespace lyravo

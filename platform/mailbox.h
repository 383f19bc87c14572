#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <limits>

namespace lyravo {

// The texts programs put into each other's mailboxes: a verb, a colon and an argument.
inline constexpr char16_t kSetPartner[] = u"SetPartner:"; // + the sender's mailbox handle
inline constexpr char16_t kConfirmed[] = u"Confirmed:";   // + the text that was received
inline constexpr char16_t kMisc[] = u"misc:";             // + a lyravo: URL to carry out

// Handles are positive 31-bit numbers, as window handles were.
inline constexpr qint64 kLargestMailboxHandle = std::numeric_limits<qint32>::max();

// A running program's main window as other programs find it: the value of its partner
// property (its program's mailbox handle) and whether its first page has loaded.
struct PartnerWindow {
    qint64 mailbox = 0;
    bool ready = false;
    qint64 processId = 0; // of the program that set the property
    friend bool operator==(const PartnerWindow&, const PartnerWindow&) = default;
};

// The mailbox through which programs of the same user on this desktop hand each other short
// texts, and the partner properties by which they find each other.
//
// A handle is a positive number, unique among the running programs' mailboxes; 0 stands for
// no mailbox. Texts are delivered synchronously: the sender waits until the receiver's
// handlers of textReceived() have returned.
class Mailbox : public QObject {
    Q_OBJECT
public:
    // This program's own mailbox handle; the mailbox opens on the first call. 0 when it
    // cannot be opened.
    virtual qint64 handle() = 0;
    // Puts the text into the mailbox `handle` and waits until its program has handled it,
    // serving this program's own mailbox meanwhile. False when no mailbox answers by that
    // handle or its answer does not come in time.
    virtual bool send(qint64 handle, const QString& text) = 0;
    // The partner properties of the running programs' main windows, in the order they were
    // set. Properties left behind by a program that no longer runs are left out.
    virtual QList<PartnerWindow> partnerWindows() = 0;
    // Sets this program's main-window partner property to `mailbox`, or removes it for 0.
    virtual void setPartnerProperty(qint64 mailbox) = 0;
    // Marks this program's partner property ready: its first page has loaded, so a URL handed
    // over now takes effect.
    virtual void setPartnerReady() = 0;
    // Takes no more texts, for good (the program is closing): the partner property goes, a new
    // sender finds no mailbox, and a text that arrives from now on is not answered as handled,
    // so its sender takes it elsewhere. Texts already handed to the handlers are answered as
    // usual. Sending stays possible.
    virtual void stopReceiving() = 0;

Q_SIGNALS:
    // A text arrived in this program's mailbox.
    void textReceived(const QString& text);
};

} // namespace lyravo

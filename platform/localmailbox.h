#pragma once

#include "platform/mailbox.h"

#include <QList>
#include <QString>

#include <chrono>

class QLocalServer;

namespace lyravo {

// Mailboxes as local sockets in a folder only the user can enter (the user's runtime folder
// + "/lyravo", mode 0700). A mailbox is a socket named after its handle; a partner property
// is a marker file "<handle>.window" beside it. A folder that is a symbolic link or belongs to
// another user is refused: the mailbox does not open and nothing is sent or written.
//
// On the wire a text is its UTF-8 length as four bytes (big-endian, at most 1 MiB) and its
// UTF-8 bytes; the receiver answers one byte, 1, after its handlers have returned. One text
// per connection. Peers of another user are refused; a connection that stays silent or
// stalls in the middle of a text for 10 s is closed.
//
// A marker holds CR LF-ended lines (written in one step, so it is never seen half-written):
//     <handle>                 the mailbox, as in the file name
//     <creation time>          nanoseconds since the epoch; lists are in this order
//     <process id>             of the program that set the property
//     ready                    only once setPartnerReady() was called
// Setting another value replaces the marker (new time, not ready); setting the same value
// again keeps its time and ready flag; 0, or any value that is no handle, removes it.
class LocalMailbox final : public Mailbox {
    Q_OBJECT
public:
    // `folder` holds the mailboxes and markers; it is made (mode 0700) when first needed.
    explicit LocalMailbox(QString folder = defaultFolder());
    // Closes the mailbox and removes this program's marker.
    ~LocalMailbox() override;

    // $XDG_RUNTIME_DIR/lyravo, or the folder Qt picks for runtime files when that is unset.
    static QString defaultFolder();

    qint64 handle() override;
    bool send(qint64 handle, const QString& text) override;
    QList<PartnerWindow> partnerWindows() override;
    void setPartnerProperty(qint64 mailbox) override;
    void setPartnerReady() override;
    void stopReceiving() override;

    // How long send() waits for a receiver to connect and answer.
    void setAnswerTimeout(std::chrono::milliseconds timeout) { answerTimeout_ = timeout; }

private:
    // Makes the folder when missing and checks it is the user's own real folder, mode 0700.
    bool folderUsable() const;
    QString socketPath(qint64 handle) const;
    QString markerPath(qint64 handle) const;
    // Listens under a fresh random handle; false when no name could be taken.
    bool openServer();
    void acceptConnections();
    bool writeMarker();
    void removeMarker();

    QString folder_;
    std::chrono::milliseconds answerTimeout_{20000};
    QLocalServer* server_ = nullptr;
    qint64 handle_ = 0;
    qint64 property_ = 0;      // the mailbox of this program's marker; 0 when it has none
    qint64 propertySetAt_ = 0; // the marker's creation time, nanoseconds since the epoch
    bool propertyReady_ = false;
    bool receiving_ = true; // until stopReceiving()
};

} // namespace lyravo

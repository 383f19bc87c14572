#pragma once

#include "platform/mailbox.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace lyravo {

// Mailboxes as local sockets in a folder only the user can enter (the user's runtime folder
// + "/lyravo", mode 0700). A mailbox is a socket named after its handle; a partner property
// is a marker file "<handle>.window" beside it that holds the handle, the time it was set,
// the process id and, once the page has loaded, "ready".
//
// On the wire a text is its UTF-8 length as four bytes (big-endian) and its UTF-8 bytes; the
// receiver answers one byte, 1, after its handlers have returned. One text per connection.
// Peers of another user are refused.
class LocalMailbox final : public Mailbox {
    Q_OBJECT
public:
    // `folder` holds the mailboxes and markers; it is made (mode 0700) when missing.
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

    // How long send() waits for a receiver to connect and answer.
    void setAnswerTimeout(std::chrono::milliseconds timeout) { answerTimeout_ = timeout; }

private:
    QString folder_;
    std::chrono::milliseconds answerTimeout_{20000};
    QLocalServer* server_ = nullptr;
    qint64 handle_ = 0;
    qint64 property_ = 0;
};

} // namespace lyravo

/*
 * Stands in for the mailbox: what is sent or set is recorded in public fields, and the answers
 * come from the test. A hook, when set, decides the answer; otherwise a plain field or a simple
 * rule does.
 */
#pragma once

#include "platform/mailbox.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace lyravo::test {

class FakeMailbox final : public Mailbox {
public:
    qint64 handle() override { return ownHandle; }
    bool send(qint64 handle, const QString& text) override {
        sent.append({handle, text});
        // The text is recorded before the answer is known, so failed sends are in the list too.
        // With a hook set, handle 0 gets no special treatment.
        return onSend ? onSend(handle, text) : handle != 0;
    }
    QList<PartnerWindow> partnerWindows() override {
        ++listings;
        return onList ? onList() : windows;
    }
    void setPartnerProperty(qint64 mailbox) override {
        property = mailbox;
        // The history keeps the values that later calls overwrite in the plain field.
        propertyHistory.append(mailbox);
    }
    void setPartnerReady() override { ready = true; }
    void stopReceiving() override { receiving = false; }

    // A text arrives from another program.
    void receive(const QString& text) { Q_EMIT textReceived(text); }

    qint64 ownHandle = 4242;
    QList<PartnerWindow> windows; // what partnerWindows() lists, unless onList answers
    std::function<QList<PartnerWindow>()> onList;
    int listings = 0;
    QList<std::pair<qint64, QString>> sent;
    std::function<bool(qint64, const QString&)> onSend; // the answer; by default true for non-0
    qint64 property = 0;
    QList<qint64> propertyHistory;
    bool ready = false;
    bool receiving = true;
};

} // namespace lyravo::test

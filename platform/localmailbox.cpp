#include "platform/localmailbox.h"

#include <QStandardPaths>

namespace lyravo {

LocalMailbox::LocalMailbox(QString folder)
    : folder_(std::move(folder)) {}

LocalMailbox::~LocalMailbox() = default;

QString LocalMailbox::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
           QStringLiteral("/lyravo");
}

qint64 LocalMailbox::handle() {
    return handle_;
}

bool LocalMailbox::send(qint64, const QString&) {
    return false;
}

QList<PartnerWindow> LocalMailbox::partnerWindows() {
    return {};
}

void LocalMailbox::setPartnerProperty(qint64 mailbox) {
    property_ = mailbox;
}

void LocalMailbox::setPartnerReady() {}

} // namespace lyravo

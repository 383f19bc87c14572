#include "player/bridge/webaddress.h"

#include "platform/shell.h"
#include "player/logging.h"

#include <QUrl>

namespace lyravo {

bool isWebAddress(const QString& address) {
    const bool web = address.startsWith(u"http://", Qt::CaseInsensitive) ||
                     address.startsWith(u"https://", Qt::CaseInsensitive);
    return web && !QUrl::fromUserInput(address).host().isEmpty();
}

void openWebAddress(Shell& shell, const QString& address) {
    if (isWebAddress(address))
        shell.openUrl(address);
    else
        qCWarning(lcBridge) << "not opened, no web address:" << address.left(200);
}

} // namespace lyravo

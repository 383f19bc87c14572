#include "player/bridge/documentguard.h"

#include "common/urlcode.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "player/logging.h"

namespace lyravo {

bool showsDocumentBelow(Browser& browser, const QString& base) {
    return isBelowBaseUrl(browser.locationUrl(), base);
}

bool runInDocumentBelow(Browser& browser, const QString& base, const QString& script) {
    if (!showsDocumentBelow(browser, base)) {
        // The call itself carries secrets: only where it did not go is said.
        qCWarning(lcBridge) << "page call withheld from" << browser.locationUrl() << "- not below"
                            << base;
        return false;
    }
    const PageOrigin origin(browser.page(), urlOrigin(base));
    browser.page().runScript(script);
    return true;
}

} // namespace lyravo

/*
 * Builds the texts that a start navigation needs: the page's address with its query, the header
 * sent along, and the address of the country lookup whose answer becomes a country text. The
 * functions keep no state and send nothing themselves.
 */
#include "player/startup/startpage.h"

#include "common/programnames.h"
#include "common/textcodec.h"
#include "common/urlcode.h"
#include "platform/http.h"

#include "player/logging.h"

namespace lyravo {

QString skinFolderId(const QString& skinFolderPath) {
    // Separators are already "/" here; a backslash is part of a name and is encoded.
    return URLEncode(skinFolderPath);
}

QString startUrl(const QString& playerServer, const StartQuery& q) {
    // Nothing is escaped while joining, so navigatestring must already have gone through
    // skinFolderId.
    return playerServer + u"/v2/index.php?country=" + q.country + u"&client=" + q.version +
           u"&sync=" + q.sync + u"&hq=" + q.hq + u"&skinid=file://" + q.navigatestring;
}

QString startHeader(const QString& clientToken) {
    return u"User-agent: Lyravo Player " + programs::kPlayerVersion + u' ' + clientToken + u' ';
}

QString countryLookupUrl(const QString& webSite) {
    return webSite + u"/country.php";
}

QString countryFromAnswer(const std::optional<HttpResponse>& answer) {
    // The status may be read only once an answer exists; a missing one is logged as 0.
    if (!answer || answer->status != 200) {
        qCInfo(lcStartup) << "country lookup answered" << (answer ? answer->status : 0)
                          << "- starting with" << QStringView(kFallbackCountry);
        return QString::fromUtf16(kFallbackCountry);
    }
    return decodeText(answer->body);
}

} // namespace lyravo

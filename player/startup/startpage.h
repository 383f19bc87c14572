#pragma once

#include <QString>

namespace lyravo {

class Http;

// The values of the start URL's query, inserted exactly as held (no encoding).
struct StartQuery {
    QString country;
    QString version;
    QString sync;
    QString hq;
    QString navigatestring; // the encoded skin folder path
};

inline constexpr char16_t kFallbackCountry[] = u"US";

// The `skinid` value: the skin folder path, URL-encoded.
QString skinFolderId(const QString& skinFolderPath);
// playerServer + "/v2/index.php?country=...&client=...&sync=...&hq=...&skinid=file://..."
QString startUrl(const QString& playerServer, const StartQuery& query);
// "User-agent: Lyravo Player " + version + " " + token + " ", sent with every start navigation.
QString startHeader(const QString& clientToken);
// GET webSite + "/country.php": the whole body, unchanged, when the status is 200;
// "US" for any other status or when no answer arrives.
QString lookupCountry(Http& http, const QString& webSite);

} // namespace lyravo

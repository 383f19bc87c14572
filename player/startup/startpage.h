#pragma once

#include <QString>

#include <optional>

namespace lyravo {

struct HttpResponse;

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
// The address of the country lookup: webSite + "/country.php".
QString countryLookupUrl(const QString& webSite);
// The country in its answer: the whole body, unchanged, when the status is 200; "US" for any
// other status or when no answer arrived.
QString countryFromAnswer(const std::optional<HttpResponse>& answer);

} // namespace lyravo

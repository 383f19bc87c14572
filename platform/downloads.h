#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace lyravo {

// What one download may take. A transfer that would go past either bound fails like any other
// failed download, so a huge file cannot fill the disk and a server that trickles bytes cannot
// hold the window thread for ever (the receive time-out alone never ends such a transfer).
struct DownloadLimits {
    qint64 largestFile = 0;
    std::chrono::milliseconds total{0};
    friend bool operator==(const DownloadLimits&, const DownloadLimits&) = default;
};

inline constexpr qint64 kMebibyte = 1024 * 1024;

// A skin is a few pictures and texts, rarely more than a megabyte: 64 MiB leaves room for
// large pictures, and five minutes let a full-size one arrive at about 220 KB/s.
inline constexpr DownloadLimits kSkinArchiveDownload{64 * kMebibyte, std::chrono::minutes(5)};
// The update archive holds the whole program folder, tens of megabytes today: 512 MiB leaves
// room to grow. The updater's own window shows the progress, so it may wait longer: half an
// hour lets a full-size one arrive at about 300 KB/s.
inline constexpr DownloadLimits kUpdateArchiveDownload{512 * kMebibyte, std::chrono::minutes(30)};
// Short texts (a country code, a version number, a signature) are a few hundred bytes and
// arrive in well under a second; a megabyte and a minute are far beyond any real one.
inline constexpr DownloadLimits kSmallTextDownload{1 * kMebibyte, std::chrono::seconds(60)};

// Downloads into the user's download cache, on the calling (window) thread, as the system
// expects: the call blocks until the file is complete or the download has failed.
class Downloads {
public:
    virtual ~Downloads() = default;
    // The full path of the cached copy of the URL; empty when the download failed (the file
    // larger than the limits allow or not complete within their time included), in which
    // case nothing is left in the cache.
    virtual QString downloadFile(const QString& url, const DownloadLimits& limits) = 0;
    // The source URL of every file in the cache, in the order of the files' names. A file whose
    // source is unknown is listed by its own file URL.
    virtual QStringList cacheEntries() = 0;
    // Removes every cached copy of the URL; a copy that cannot be removed stays.
    virtual void deleteCacheEntry(const QString& url) = 0;
};

} // namespace lyravo

#pragma once

#include "platform/downloads.h"

#include <chrono>

namespace lyravo {

// The time-outs of every download: 60 s to connect, 30 s without receiving anything (checked
// about once a second). The overall limit and the largest file depend on what is downloaded
// and come with each call (DownloadLimits).
struct DownloadTimeouts {
    std::chrono::milliseconds connect{60'000};
    std::chrono::milliseconds receive{30'000};
};

// The download cache: "lyravo/downloads" in the user's cache folder ($XDG_CACHE_HOME).
QString downloadCacheFolder();

// The name a download of the URL gets in the cache with the counter N: the URL's file name
// with "[N]" before its extension ("blue.zip" → "blue[1].zip", "notes" → "notes[1]"). A URL
// without a usable file name (none, ".", "..", too long) is stored as "download[N]".
QString cacheFileName(const QString& url, int counter);

// libcurl easy interface into the cache under the next free counter: redirects followed (never
// from https to http), TLS verified. A status of 400 or above is a failure, and so is a file
// larger than the call's limit or a transfer longer than its time; a failed download removes
// its file.
// The source URL of each cached file is kept beside it, in the cache's hidden folder
// ".sources" under the file's name, so that the cache can be listed and cleared by URL.
class CurlDownloads final : public Downloads {
public:
    explicit CurlDownloads(DownloadTimeouts timeouts = {});
    QString downloadFile(const QString& url, const DownloadLimits& limits) override;
    QStringList cacheEntries() override;
    void deleteCacheEntry(const QString& url) override;

private:
    DownloadTimeouts timeouts_;
};

} // namespace lyravo

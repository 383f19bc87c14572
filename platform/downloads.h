#pragma once

#include <QString>
#include <QStringList>

namespace lyravo {

// Downloads into the user's download cache, on the calling (window) thread, as the system
// expects: the call blocks until the file is complete or the download has failed.
class Downloads {
public:
    virtual ~Downloads() = default;
    // The full path of the cached copy of the URL; empty when the download failed, in which
    // case nothing is left in the cache.
    virtual QString downloadFile(const QString& url) = 0;
    // The source URL of every file in the cache, in the order of the files' names. A file whose
    // source is unknown is listed by its own file URL.
    virtual QStringList cacheEntries() = 0;
    // Removes every cached copy of the URL; a copy that cannot be removed stays.
    virtual void deleteCacheEntry(const QString& url) = 0;
};

} // namespace lyravo

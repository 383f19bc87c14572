#pragma once

#include <QString>

namespace lyravo {

// Downloads into the user's download cache, on the calling (window) thread, as the system
// expects: the call blocks until the file is complete or the download has failed.
class Downloads {
public:
    virtual ~Downloads() = default;
    // The full path of the cached copy of the URL; empty when the download failed, in which
    // case nothing is left in the cache.
    virtual QString downloadFile(const QString& url) = 0;
};

} // namespace lyravo

#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

namespace lyravo {

// The lock that makes the updater run once per user: a lock file in the user's runtime
// folder. A run that was killed leaves a stale lock, which the next run takes over.
class UpdaterInstanceLock {
public:
    explicit UpdaterInstanceLock(const QString& lockFile = defaultLockFile());
    // True when this is the only updater running; the lock is held until destruction.
    bool acquire();

    static QString defaultLockFile();

private:
    QLockFile lock_;
};

} // namespace lyravo

#include "installation/singleinstance.h"

#include "common/programnames.h"
#include "platform/localmailbox.h"

#include <QDir>

namespace lyravo {

UpdaterInstanceLock::UpdaterInstanceLock(const QString& lockFile)
    : lock_(lockFile) {
    lock_.setStaleLockTime(0); // only a lock whose owner has ended is stale
}

bool UpdaterInstanceLock::acquire() {
    return lock_.tryLock(0);
}

// Beside the mailboxes: the user's runtime folder, which only the user can enter.
QString UpdaterInstanceLock::defaultLockFile() {
    const QString folder = LocalMailbox::defaultFolder();
    QDir().mkpath(folder);
    return folder + u'/' + programs::kUpdater + u".lock";
}

} // namespace lyravo

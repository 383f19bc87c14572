#include "installation/recovery.h"

#include "installation/installation.h"
#include "installation/singleinstance.h"

#include <QFileInfo>

namespace lyravo {

bool recoverInterruptedUpdate(const QString& programFolder) {
    Installation installation(programFolder);
    // Only with a backup folder can files of the installation have been moved.
    const bool filesMoved = QFileInfo::exists(installation.backupFolder());
    if (!filesMoved && !QFileInfo::exists(installation.stagingFolder()))
        return false;
    UpdaterInstanceLock updater;
    if (!updater.acquire())
        return false;
    installation.cleanUpInterrupted();
    return filesMoved;
}

} // namespace lyravo

#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

namespace lyravo {

// An update installed over the program folder so that it can always be taken back.
//
// The archive is extracted whole into a staging folder inside the program folder, checked
// entry by entry as it is written; a refused archive leaves the program folder as it was.
// Then, after a list of every file it will touch has been written, each file of the update
// replaces its old version by a rename, the old version moving into a backup folder first.
// Until commit() the backup can put every file back (rollBack()). A run killed at any point
// leaves the staging and backup folders with that list; cleanUpInterrupted() at the next run
// finishes the job: an installation that had not been completed is taken back, a completed
// one is kept.
class Installation {
public:
    // The archive may unpack to at most this many bytes.
    static constexpr qint64 kLargestUnpacked = qint64(2) * 1024 * 1024 * 1024;

    enum class Outcome {
        Installed, // every file of the update is in place; the backup holds the old versions
        Refused,   // the archive was not extracted; nothing of the program folder changed
        Failed,    // putting the files in place failed; the old versions are back
    };
    struct Result {
        Outcome outcome = Outcome::Refused;
        QString message; // why, when not installed
    };

    explicit Installation(QString programFolder, qint64 largestUnpacked = kLargestUnpacked);

    Result install(const QString& archivePath);
    // The previous versions back in place, the update's new files and folders gone.
    void rollBack();
    // Keeps the update: the backup goes.
    void commit();
    // Finishes what an interrupted run left behind.
    void cleanUpInterrupted();

    QString stagingFolder() const;
    QString backupFolder() const;

private:
    QString listPath() const;
    QString completeMarker() const;

    QString folder_;
    qint64 largestUnpacked_;
};

inline constexpr QStringView kUpdateStagingFolder = u".lyravo-update-staging";
inline constexpr QStringView kUpdateBackupFolder = u".lyravo-update-backup";

} // namespace lyravo

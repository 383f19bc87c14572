#pragma once

#include <QString>

#include <limits>

namespace lyravo {

// What an archive may hold; an archive beyond any of these is refused whole.
struct ArchiveLimits {
    // Every entry is this folder directly below the destination or lies inside it; empty: any
    // place below the destination.
    QString onlyFolder;
    qint64 largestUnpacked = std::numeric_limits<qint64>::max();
    qint64 mostEntries = std::numeric_limits<qint64>::max();
};

// Zip extraction. Entries land below the destination folder and nowhere else.
class Archive {
public:
    virtual ~Archive() = default;
    // Extracts every entry of the zip file below `folder` (made when missing), replacing
    // files of the same name. An archive with an entry the limits do not allow writes nothing.
    // A folder that was not there appears whole or not at all, and each replaced file is
    // either its old or its new version, even when the program is killed meanwhile. Empty on
    // success, otherwise a message for the user.
    virtual QString extractZip(const QString& archivePath, const QString& folder,
                               const ArchiveLimits& limits) = 0;
};

} // namespace lyravo

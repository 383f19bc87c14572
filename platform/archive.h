#pragma once

#include <QString>

namespace lyravo {

// Zip extraction. Entries land below the destination folder and nowhere else.
class Archive {
public:
    virtual ~Archive() = default;
    // Extracts every entry of the zip file below `folder` (made when missing), replacing
    // files of the same name. A folder that was not there appears whole or not at all, and
    // each replaced file is either its old or its new version, even when the program is
    // killed meanwhile. Empty on success, otherwise a message for the user.
    virtual QString extractZip(const QString& archivePath, const QString& folder) = 0;
};

} // namespace lyravo

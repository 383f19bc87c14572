#pragma once

#include <QString>

namespace lyravo {

// Zip extraction. Entries land below the destination folder and nowhere else.
class Archive {
public:
    virtual ~Archive() = default;
    // Extracts every entry of the zip file below `folder` (made when missing), replacing
    // files of the same name. Empty on success, otherwise a message for the user.
    virtual QString extractZip(const QString& archivePath, const QString& folder) = 0;
};

} // namespace lyravo

#pragma once

#include "platform/archive.h"

namespace lyravo {

// libarchive's zip reader and disk writer with its secure-extraction flags. The whole archive
// is read and checked before anything is written: an archive with an entry that would lie
// outside the folder (a ".." step, an absolute path), a link entry, or anything else than
// files and folders, or one whose data is damaged, is refused as a whole. The entries are
// written into a hidden staging folder inside the destination and then renamed into place,
// so a program killed during the extraction never leaves a half-written folder or file.
class LibarchiveZip final : public Archive {
public:
    QString extractZip(const QString& archivePath, const QString& folder) override;
};

// The check extractZip() makes before it writes anything: empty when the whole archive may be
// extracted, otherwise the message for the user.
QString checkZipArchive(const QString& archivePath);

} // namespace lyravo

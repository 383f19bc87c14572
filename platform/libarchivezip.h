#pragma once

#include "platform/archive.h"

namespace lyravo {

// libarchive's zip reader and disk writer with its secure-extraction flags. The whole archive
// is read and checked before anything is written: an archive with an entry that would lie
// outside the folder (a ".." step, an absolute path) or outside the limits' one folder, a link
// entry, or anything else than files and folders, one whose data is damaged, or one past the
// limits' size or count of entries, is refused as a whole. The entries are
// written into a hidden staging folder inside the destination and then renamed into place,
// so a program killed during the extraction never leaves a half-written folder or file.
class LibarchiveZip final : public Archive {
public:
    QString extractZip(const QString& archivePath, const QString& folder,
                       const ArchiveLimits& limits) override;
};

// The check extractZip() makes before it writes anything: empty when the whole archive may be
// extracted, otherwise the message for the user.
QString checkZipArchive(const QString& archivePath, const ArchiveLimits& limits);

// One pass for a caller that writes into a staging folder of its own and discards it on
// failure: every entry is checked as it is written, by the same rules as extractZip(), and
// the extraction stops at the first fault, leaving what it wrote. It stops too when the
// entries unpack to more than `largestUnpacked` bytes (a compressed bomb). Empty on success,
// otherwise the message for the user.
QString extractZipIntoStaging(const QString& archivePath, const QString& folder,
                              qint64 largestUnpacked);

} // namespace lyravo

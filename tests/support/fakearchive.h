#pragma once

#include "platform/archive.h"

#include <QList>

namespace lyravo::test {

struct Extraction {
    QString archivePath;
    QString folder;
    ArchiveLimits limits;
};

// Records each extraction and answers the scripted message (empty: success). It writes
// nothing: a test that needs the extracted files writes them itself.
class FakeArchive final : public Archive {
public:
    QString extractZip(const QString& archivePath, const QString& folder,
                       const ArchiveLimits& limits) override {
        extractions.append({archivePath, folder, limits});
        return message;
    }

    QString message;
    QList<Extraction> extractions;
};

} // namespace lyravo::test

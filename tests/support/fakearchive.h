#pragma once

#include "platform/archive.h"

#include <QList>

#include <functional>

namespace lyravo::test {

struct Extraction {
    QString archivePath;
    QString folder;
    ArchiveLimits limits;
};

// Records each extraction and answers the scripted message (empty: success). It writes
// nothing itself: a test that needs the extracted files writes them in `whileExtracting`,
// or before.
class FakeArchive final : public Archive {
public:
    QString extractZip(const QString& archivePath, const QString& folder,
                       const ArchiveLimits& limits) override {
        extractions.append({archivePath, folder, limits});
        if (whileExtracting)
            whileExtracting();
        return message;
    }

    QString message;
    std::function<void()> whileExtracting;
    QList<Extraction> extractions;
};

} // namespace lyravo::test

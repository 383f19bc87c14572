#pragma once

#include "platform/downloads.h"

#include <QHash>
#include <QList>
#include <QStringList>

namespace lyravo::test {

// Answers the local path scripted per URL; an unscripted URL fails, as a server that is down.
// No file is made: a test that needs the downloaded file writes it itself.
class FakeDownloads final : public Downloads {
public:
    QString downloadFile(const QString& url, const DownloadLimits& limits) override {
        requests.append(url);
        limitsAsked.append(limits);
        return answers.value(url);
    }
    QStringList cacheEntries() override {
        ++listings;
        return entries;
    }
    void deleteCacheEntry(const QString& url) override {
        deleted.append(url);
        entries.removeAll(url);
    }

    QHash<QString, QString> answers;
    QStringList requests;
    QList<DownloadLimits> limitsAsked; // the limits of each request, in order
    QStringList entries;               // the cache's source URLs, as listed
    QStringList deleted;               // every deletion asked for, in order
    int listings = 0;
};

} // namespace lyravo::test

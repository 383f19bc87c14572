#pragma once

#include "platform/browser.h"
#include "tests/support/fakepage.h"

#include <QList>

namespace lyravo::test {

struct Navigation {
    QString url;
    QString headers;
};

// Records navigations; tests raise the browser's events by emitting its signals.
class FakeBrowser final : public Browser {
    Q_OBJECT
public:
    void navigate(const QString& url, const QString& headers) override;
    QString locationUrl() const override { return location; }
    Page& page() override { return fakePage; }
    QWidget* view() override { return nullptr; }
    QString httpCacheUrl() const override { return cacheUrl; }
    void clearHttpCache() override { ++cacheClears; }

    QList<Navigation> navigations;
    QString location;
    FakePage fakePage;
    QString cacheUrl = QStringLiteral("file:///cache/QtWebEngine/lyravo");
    int cacheClears = 0;
};

} // namespace lyravo::test

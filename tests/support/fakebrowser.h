#pragma once

#include "platform/browser.h"
#include "tests/support/fakepage.h"

#include <QList>
#include <QStringList>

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
    void prepare() override {}
    QString locationUrl() const override { return location; }
    Page& page() override { return fakePage; }
    QWidget* view() override { return nullptr; }
    QString httpCacheUrl() const override { return cacheUrl; }
    void clearHttpCache() override { ++cacheClears; }
    void watchFields(const QList<FieldName>& fields, const QString& origin) override {
        watched.clear();
        for (const FieldName& name : fields)
            watched.append(name.form + u'.' + name.field);
        watched.append(origin);
    }
    // The page writes its watched field, as the real watch reports it.
    void raiseLookNow() { Q_EMIT lookNow(); }

    QList<Navigation> navigations;
    QString location;
    FakePage fakePage;
    QString cacheUrl = QStringLiteral("file:///cache/QtWebEngine/lyravo");
    int cacheClears = 0;
    QStringList watched; // "form.field" of each field, then the origin, of the last watchFields
};

} // namespace lyravo::test

#pragma once

#include "platform/browser.h"
#include "platform/page.h"

#include <QPointer>
#include <QStringView>
#include <QVariant>

#include <chrono>
#include <functional>

class QWebEngineProfile;
class QTimer;
class QWebEngineView;

namespace lyravo {

class HostedPage;

// The console line by which a watching script says "look now" (WebEngineBrowser::watchFields).
inline constexpr QStringView kLookNowMessage = u"lyravo:look-now";
// The watching script for the form fields `fields`, run at the creation of every main-world
// document and doing nothing in one whose `location.origin` is not `origin`.
QString fieldWatchScript(const QList<FieldName>& fields, const QString& origin);

// Page operations on a Qt WebEngine page. Script runs through runJavaScript, which keeps
// the order of calls; a field read waits for its answer in a local event loop, bounded so
// that a hung or busy renderer never freezes the window thread for long.
class WebEnginePage final : public Page {
public:
    static constexpr std::chrono::milliseconds kReadTimeout{1500};

    explicit WebEnginePage(HostedPage& page);

    void runScript(const QString& script) override;
    QString readField(const QString& form, const QString& field) override;
    QStringList readFields(const QList<FieldName>& fields) override;
    void writeField(const QString& form, const QString& field, const QString& text) override;
    void clickField(const QString& form, const QString& field) override;
    QString title() override;
    QString bodyHtml() override;

private:
    QVariant evaluate(const QString& expression);
    // The script with the check of the required origin in front, when one is required.
    QString guarded(const QString& script) const;

    HostedPage& page_;
};

// A QWebEngineView with its page in the one persistent profile that all hosted browsers
// share (cookies, cache and storage survive restarts).
//
// A page that has not finished loading after kLoadTimeout is given up and reported as a
// failed navigation (status kTimedOut), so that a server that accepts and never answers
// cannot keep the player waiting behind its splash for ever.
class WebEngineBrowser final : public Browser {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kLoadTimeout{60000};
    static constexpr int kTimedOut = -7; // Chromium's code for a timed-out request

    explicit WebEngineBrowser(std::chrono::milliseconds loadTimeout = kLoadTimeout);
    ~WebEngineBrowser() override;

    void navigate(const QString& url, const QString& headers) override;
    void prepare() override;
    QString locationUrl() const override;
    Page& page() override { return pageOps_; }
    QWidget* view() override;
    QString httpCacheUrl() const override;
    void clearHttpCache() override;
    void watchFields(const QList<FieldName>& fields, const QString& origin) override;

    // The profile, its HTTP cache emptied first when a clearing was asked for.
    static QWebEngineProfile& sharedProfile();

private:
    void watchLoading();
    // Queues what the end of a load reports; reportLoadEnds raises it from a timer.
    void queueLoadEnd(std::function<void()> report);
    void reportLoadEnds();
    // Raises lookNow, or holds it while a field read waits for its answer.
    void passLookOn();

    QPointer<QWebEngineView> view_;
    HostedPage* page_;
    WebEnginePage pageOps_;
    QTimer* loadTimer_;
    QTimer* lookTimer_;                     // raises lookNow, after a look or while it is held
    QTimer* loadEndTimer_;                  // raises the queued load ends
    QList<std::function<void()>> loadEnds_; // in the order the loads ended
};

// Clearing the engine's HTTP cache at the program's next start: a marker beside the cache
// folder asks for it; the start removes the folder (the engine makes a new one) and the marker.
// True when a folder was emptied.
void askToEmptyHttpCache(const QString& cachePath);
bool emptyHttpCacheIfAsked(const QString& cachePath);

} // namespace lyravo

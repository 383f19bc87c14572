#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "platform/page.h"

class QWidget;

namespace lyravo {

// A hosted browser: navigation with extra request headers and the events the host
// reacts to. The host never cancels a navigation, so before-navigation is a plain event.
class Browser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Browser() override = default;

    // `headers` is header text as the system writes it: "Name: value" lines.
    virtual void navigate(const QString& url, const QString& headers) = 0;
    // Gets the engine's work for the first document under way before its address is known (its
    // renderer), so that the first navigate() finds it started. Asks no server for anything and
    // raises none of the events below.
    virtual void prepare() = 0;
    virtual QString locationUrl() const = 0;
    virtual Page& page() = 0;
    // The view to place into a window; the window takes it over as a child.
    virtual QWidget* view() = 0;

    // The HTTP cache that every hosted browser shares, as one cache entry: its place as a URL,
    // and emptying it (an engine may do that only at the program's next start, so that the
    // open pages keep working). Cookies and logins are kept elsewhere and stay.
    virtual QString httpCacheUrl() const = 0;
    virtual void clearHttpCache() = 0;

    // Watches the form fields `fields` in the documents of `origin` (their `location.origin`)
    // that this browser shows from its next document on, and raises lookNow when such a document
    // gives one of them a value that is not empty: set by script, as attribute or by the user.
    // A new call replaces the last. The signal says nothing but "look now": any document may
    // raise it, and a field written in a way the watch cannot see raises nothing, so the host's
    // own read decides what the page asked for.
    virtual void watchFields(const QList<FieldName>& fields, const QString& origin) = 0;

Q_SIGNALS:
    void beforeNavigate(const QString& url);
    void documentComplete(const QString& url);
    void navigateError(const QString& url, int status);
    void titleChange(const QString& title);
    // A load has ended, whether it brought a document, failed or was stopped.
    void downloadComplete();
    // A document may have written a watched field (watchFields).
    void lookNow();
};

} // namespace lyravo

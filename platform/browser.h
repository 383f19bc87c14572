#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace lyravo {

class Page;

// A hosted browser: navigation with extra request headers and the events the host
// reacts to. The host never cancels a navigation, so before-navigation is a plain event.
class Browser : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~Browser() override = default;

    // `headers` is header text as the system writes it: "Name: value" lines.
    virtual void navigate(const QString& url, const QString& headers) = 0;
    virtual QString locationUrl() const = 0;
    virtual Page& page() = 0;
    // The view to place into a window; the window takes it over as a child.
    virtual QWidget* view() = 0;

    // The HTTP cache that every hosted browser shares, as one cache entry: its place as a URL,
    // and emptying it (an engine may do that only at the program's next start, so that the
    // open pages keep working). Cookies and logins are kept elsewhere and stay.
    virtual QString httpCacheUrl() const = 0;
    virtual void clearHttpCache() = 0;

Q_SIGNALS:
    void beforeNavigate(const QString& url);
    void documentComplete(const QString& url);
    void navigateError(const QString& url, int status);
    void titleChange(const QString& title);
    // A load has ended, whether it brought a document, failed or was stopped.
    void downloadComplete();
};

} // namespace lyravo

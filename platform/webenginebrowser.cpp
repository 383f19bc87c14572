#include "platform/webenginebrowser.h"

#include "common/scriptquote.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <optional>

namespace lyravo {

// The page of a hosted browser: reports navigations before they happen and keeps the
// page's console quiet (page script errors are none of the host's business).
class HostedPage final : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

Q_SIGNALS:
    void navigationRequested(const QUrl& url);

protected:
    // The host follows the top document; frames inside the page come and go on their own.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame)
            Q_EMIT navigationRequested(url);
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
};

namespace {

// Chromium's code for a load that was given up because another navigation replaced it.
constexpr int kLoadAborted = -3;

// "Name: value" lines into request headers; lines without a colon are skipped.
void addHeaders(QWebEngineHttpRequest& request, const QString& headers) {
    const QStringList lines = headers.split(QRegularExpression(QStringLiteral("\r?\n")));
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon <= 0)
            continue;
        const QString name = line.left(colon).trimmed();
        QString value = line.mid(colon + 1);
        while (value.startsWith(u' '))
            value.remove(0, 1);
        request.setHeader(name.toLatin1(), value.toUtf8());
    }
}

QString fieldExpression(const QString& form, const QString& field) {
    return u"(function(){var f=document.forms[" + scriptString(form) +
           u"];var e=f&&f.elements?f.elements[" + scriptString(field) + u"]:null;";
}

QString fieldValueExpression(const QString& form, const QString& field) {
    return fieldExpression(form, field) +
           u"return e&&e.value!==undefined&&e.value!==null?String(e.value):'';})()";
}

} // namespace

WebEnginePage::WebEnginePage(HostedPage& page)
    : page_(page) {}

void WebEnginePage::runScript(const QString& script) {
    page_.runJavaScript(guarded(script));
}

// `location` and its `origin` cannot be redefined by the document's own script, and a strict
// comparison calls nothing the document could replace. A foreign document throws before
// the call: reads answer nothing, and nothing else runs.
QString WebEnginePage::guarded(const QString& script) const {
    const std::optional<QString>& origin = requiredOrigin();
    if (!origin)
        return script;
    return u"if(location.origin!==" + scriptString(*origin) + u")throw 0;" + script;
}

QVariant WebEnginePage::evaluate(const QString& expression) {
    // Before the first document has arrived there is nothing to ask, and nobody to answer.
    if (page_.url().isEmpty())
        return {};
    // The answer may arrive after the wait has given up; it must not touch this frame.
    auto answer = std::make_shared<std::optional<QVariant>>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    page_.runJavaScript(guarded(expression), [answer, waiting](const QVariant& value) {
        *answer = value;
        if (waiting)
            waiting->quit();
    });
    if (!*answer) {
        QTimer::singleShot(kReadTimeout, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return answer->value_or(QVariant());
}

QString WebEnginePage::readField(const QString& form, const QString& field) {
    return evaluate(fieldValueExpression(form, field)).toString();
}

QStringList WebEnginePage::readFields(const QList<FieldName>& fields) {
    QStringList expressions;
    for (const FieldName& name : fields)
        expressions.append(fieldValueExpression(name.form, name.field));
    QStringList values = evaluate(u'[' + expressions.join(u',') + u']').toStringList();
    values.resize(fields.size());
    return values;
}

void WebEnginePage::writeField(const QString& form, const QString& field, const QString& text) {
    runScript(fieldExpression(form, field) + u"if(e)e.value=" + scriptString(text) + u";})()");
}

void WebEnginePage::clickField(const QString& form, const QString& field) {
    runScript(fieldExpression(form, field) + u"if(e&&e.click)e.click();})()");
}

QString WebEnginePage::title() {
    return page_.title();
}

QString WebEnginePage::bodyHtml() {
    return evaluate(QStringLiteral("document.body?document.body.innerHTML:''")).toString();
}

QWebEngineProfile& WebEngineBrowser::sharedProfile() {
    // Parented to the application so that it outlives every page that uses it.
    static QWebEngineProfile* profile = [] {
        auto* created =
            new QWebEngineProfile(QStringLiteral("lyravo"), QCoreApplication::instance());
        emptyHttpCacheIfAsked(created->cachePath());
        // The page plays when the host says so: the frame's transport buttons, lyravo:
        // links and the file dialogs start playback without a click inside the page.
        created->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
        return created;
    }();
    return *profile;
}

WebEngineBrowser::WebEngineBrowser(std::chrono::milliseconds loadTimeout)
    : view_(new QWebEngineView)
    , page_(new HostedPage(&sharedProfile(), this))
    , pageOps_(*page_)
    , loadTimer_(new QTimer(this)) {
    view_->setPage(page_);
    loadTimer_->setSingleShot(true);
    loadTimer_->setInterval(loadTimeout);
    // Reported once the engine's own call has returned: inside it the engine runs none of
    // its other work, so a page-field read from the handler would never be answered. The
    // old document is still there then, since the new one needs a round trip first.
    connect(
        page_, &HostedPage::navigationRequested, this,
        [this](const QUrl& url) { Q_EMIT beforeNavigate(url.toString()); }, Qt::QueuedConnection);
    connect(page_, &QWebEnginePage::titleChanged, this, &Browser::titleChange);
    watchLoading();
}

void WebEngineBrowser::watchLoading() {
    connect(page_, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                const QString url = info.url().toString();
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    loadTimer_->start();
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    loadTimer_->stop();
                    Q_EMIT documentComplete(url);
                    Q_EMIT downloadComplete();
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    loadTimer_->stop();
                    if (info.errorCode() != kLoadAborted)
                        Q_EMIT navigateError(url, info.errorCode());
                    Q_EMIT downloadComplete();
                    break;
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    loadTimer_->stop();
                    Q_EMIT downloadComplete();
                    break;
                }
            });
    connect(loadTimer_, &QTimer::timeout, this, [this] {
        const QString url = page_->requestedUrl().toString();
        page_->triggerAction(QWebEnginePage::Stop);
        Q_EMIT navigateError(url, kTimedOut);
    });
}

WebEngineBrowser::~WebEngineBrowser() {
    // A view that no window took over is still ours.
    if (view_ && !view_->parent())
        delete view_;
}

void WebEngineBrowser::navigate(const QString& url, const QString& headers) {
    QWebEngineHttpRequest request{QUrl(url)};
    addHeaders(request, headers);
    page_->load(request);
}

QString WebEngineBrowser::locationUrl() const {
    return page_->url().toString();
}

QWidget* WebEngineBrowser::view() {
    return view_;
}

QString WebEngineBrowser::httpCacheUrl() const {
    return QUrl::fromLocalFile(sharedProfile().cachePath()).toString();
}

// The engine of this Qt clears its HTTP cache by starting its network service afresh, after
// which the documents already open can load nothing more until they navigate (the player
// page's searches would fail) and cookies not yet written to disk are lost. So the clearing
// is asked for here and done at the next start, before the profile has opened its cache.
void WebEngineBrowser::clearHttpCache() {
    askToEmptyHttpCache(sharedProfile().cachePath());
}

void askToEmptyHttpCache(const QString& cachePath) {
    QDir().mkpath(QFileInfo(cachePath).path());
    QFile marker(cachePath + u".clear");
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}

bool emptyHttpCacheIfAsked(const QString& cachePath) {
    const QString marker = cachePath + u".clear";
    if (!QFile::exists(marker))
        return false;
    const bool emptied = QDir(cachePath).removeRecursively();
    QFile::remove(marker);
    return emptied;
}

} // namespace lyravo

#include "webenginebrowser.moc"

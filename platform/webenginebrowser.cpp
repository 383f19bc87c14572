#include "platform/webenginebrowser.h"

#include "common/scriptquote.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkCookie>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <utility>

namespace lyravo {

// The page of a hosted browser: reports navigations before they happen and keeps the
// page's console quiet (page script errors are none of the host's business).
class HostedPage final : public QWebEnginePage {
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

Q_SIGNALS:
    void navigationRequested(const QUrl& url);
    void lookNow();

protected:
    // The host follows the top document; frames inside the page come and go on their own.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame)
            Q_EMIT navigationRequested(url);
        return true;
    }
    // The one line the host listens to is the watch's "look now", from whichever document.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override {
        if (message == kLookNowMessage)
            Q_EMIT lookNow();
    }
};

namespace {

Q_LOGGING_CATEGORY(lcPage, "lyravo.page", QtWarningMsg)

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

// The name of the watching script in a page's script collection.
constexpr QStringView kWatchScriptName = u"lyravo-field-watch";

// Field reads of all hosted pages now waiting for their answers, nested in one another.
int readsWaiting = 0;
// How often a held look asks again whether the reads are done.
constexpr std::chrono::milliseconds kHeldLookRetry{2};

QString fieldValueExpression(const QString& form, const QString& field) {
    return fieldExpression(form, field) +
           u"return e&&e.value!==undefined&&e.value!==null?String(e.value):'';})()";
}

} // namespace

// Runs before the document's own script, in its world, so that every way a script can give the
// field a value passes through it: the value setter of the element's prototype, the attribute
// (a mutation), the user's input. What it uses later (the console, microtasks) is taken before
// the document can replace it. Writes of one task say "look now" once, and only while the
// field holds something: emptying it, as the host does when a command is taken, says nothing.
QString fieldWatchScript(const QList<FieldName>& fields, const QString& origin) {
    QStringList names;
    for (const FieldName& name : fields)
        names.append(u'[' + scriptString(name.form) + u',' + scriptString(name.field) + u']');
    return u"(function(){if(location.origin!==" + scriptString(origin) + u")return;var W=[" +
           names.join(u',') + u"],T=" + scriptString(kLookNowMessage.toString()) +
           u",say=console.log.bind(console),later=queueMicrotask.bind(window),queued=false;"
           u"function own(e){return W.some(function(w){var f=document.forms[w[0]];"
           u"return !!f&&!!f.elements&&f.elements[w[1]]===e;});}"
           u"function look(e){if(queued||!own(e))return;queued=true;later(function(){"
           u"queued=false;if(own(e)&&e.value!=='')say(T);});}"
           u"[HTMLInputElement,HTMLTextAreaElement,HTMLSelectElement].forEach(function(C){"
           u"var d=Object.getOwnPropertyDescriptor(C.prototype,'value');if(!d||!d.set)return;"
           u"Object.defineProperty(C.prototype,'value',{configurable:true,enumerable:d.enumerable,"
           u"get:d.get,set:function(v){d.set.call(this,v);look(this);}});});"
           u"new MutationObserver(function(r){for(var i=0;i<r.length;i++)look(r[i].target);})"
           u".observe(document,{subtree:true,attributes:true,attributeFilter:['value']});"
           u"['input','change'].forEach(function(t){document.addEventListener(t,"
           u"function(ev){look(ev.target);},true);});})();";
}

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
        const QScopedValueRollback waitingRead(readsWaiting, readsWaiting + 1);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        if (!*answer)
            qCWarning(lcPage) << "no answer from the page within" << kReadTimeout.count()
                              << "ms:" << expression.left(120);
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
    , loadTimer_(new QTimer(this))
    , lookTimer_(new QTimer(this))
    , loadEndTimer_(new QTimer(this)) {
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
    // Queued for the same reason: the host reads the page's fields as it looks.
    // The look is passed on from a timer, never from the engine's call or a posted event: a read
    // waiting inside the handling of a posted event was never answered (the engine's own tasks
    // reach the window thread as posted events too).
    lookTimer_->setSingleShot(true);
    lookTimer_->setInterval(0);
    connect(lookTimer_, &QTimer::timeout, this, &WebEngineBrowser::passLookOn);
    connect(page_, &HostedPage::lookNow, lookTimer_, qOverload<>(&QTimer::start));
    watchLoading();
}

// The end of a load is reported from a timer, never from the engine's own call: a handler
// reads the page (the player's set-up, a radio title), and a read waiting inside the engine's
// call is answered only once that call has returned, after the read has given up.
void WebEngineBrowser::watchLoading() {
    loadEndTimer_->setSingleShot(true);
    loadEndTimer_->setInterval(0);
    connect(loadEndTimer_, &QTimer::timeout, this, &WebEngineBrowser::reportLoadEnds);
    connect(page_, &QWebEnginePage::loadingChanged, this,
            [this](const QWebEngineLoadingInfo& info) {
                const QString url = info.url().toString();
                switch (info.status()) {
                case QWebEngineLoadingInfo::LoadStartedStatus:
                    loadTimer_->start();
                    break;
                case QWebEngineLoadingInfo::LoadSucceededStatus:
                    loadTimer_->stop();
                    queueLoadEnd([this, url] {
                        Q_EMIT documentComplete(url);
                        Q_EMIT downloadComplete();
                    });
                    break;
                case QWebEngineLoadingInfo::LoadFailedStatus:
                    loadTimer_->stop();
                    queueLoadEnd([this, url, code = info.errorCode()] {
                        if (code != kLoadAborted)
                            Q_EMIT navigateError(url, code);
                        Q_EMIT downloadComplete();
                    });
                    break;
                case QWebEngineLoadingInfo::LoadStoppedStatus:
                    loadTimer_->stop();
                    queueLoadEnd([this] { Q_EMIT downloadComplete(); });
                    break;
                }
            });
    connect(loadTimer_, &QTimer::timeout, this, [this] {
        const QString url = page_->requestedUrl().toString();
        page_->triggerAction(QWebEnginePage::Stop);
        Q_EMIT navigateError(url, kTimedOut);
    });
}

void WebEngineBrowser::queueLoadEnd(std::function<void()> report) {
    loadEnds_.append(std::move(report));
    loadEndTimer_->start();
}

// A handler may end this browser's window, and with it this browser: the queue is taken
// first, and nothing more is reported once the browser is gone.
void WebEngineBrowser::reportLoadEnds() {
    const QList<std::function<void()>> ends = std::exchange(loadEnds_, {});
    const QPointer<WebEngineBrowser> alive(this);
    for (const std::function<void()>& report : ends) {
        if (!alive)
            return;
        report();
    }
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

// The first call into a page has the engine set it up with its initial empty document, and
// with it the renderer that the page's first document takes over. A script that does nothing
// is such a call, and unlike a blank document it is no load: nothing for the host to hear of.
void WebEngineBrowser::prepare() {
    if (page_->url().isEmpty())
        page_->runJavaScript(QStringLiteral("void 0"));
}

QString WebEngineBrowser::locationUrl() const {
    return page_->url().toString();
}

// The host answers a look with a read of the page, and reads do not nest well: the look waits
// until no other read is waiting.
void WebEngineBrowser::passLookOn() {
    qCDebug(lcPage) << "look now; reads waiting:" << readsWaiting;
    if (readsWaiting == 0)
        Q_EMIT lookNow();
    else
        lookTimer_->start(kHeldLookRetry);
}

// The script goes into this page's collection alone: the other hosted browsers watch nothing,
// and frames inside the document are left out.
void WebEngineBrowser::watchFields(const QList<FieldName>& fields, const QString& origin) {
    QWebEngineScriptCollection& scripts = page_->scripts();
    for (const QWebEngineScript& old : scripts.find(kWatchScriptName.toString()))
        scripts.remove(old);
    QWebEngineScript watch;
    watch.setName(kWatchScriptName.toString());
    watch.setInjectionPoint(QWebEngineScript::DocumentCreation);
    watch.setWorldId(QWebEngineScript::MainWorld);
    watch.setRunsOnSubFrames(false);
    watch.setSourceCode(fieldWatchScript(fields, origin));
    scripts.insert(watch);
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

#include "player/windows/songtitle.h"

#include "common/scriptquote.h"
#include "common/urlcode.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/webaddress.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/windows/companions.h"

#include <QCloseEvent>
#include <QScopedValueRollback>
#include <QTimer>

namespace lyravo {
namespace {

constexpr std::chrono::milliseconds kPollInterval{15000};
constexpr int kFieldsBeforeTitle = 6;

} // namespace

QString songTitleFromStatus(const QString& body) {
    QStringView rest(body);
    for (int field = 0; field < kFieldsBeforeTitle; ++field) {
        const qsizetype comma = rest.indexOf(u',');
        if (comma >= 0)
            rest = rest.sliced(comma + 1);
    }
    return URLEncode(rest);
}

songtitle::songtitle(Forms& forms)
    : Timer1(new QTimer(this))
    , forms_(forms)
    , browser_(forms.platform().createBrowser()) {
    setWindowTitle(QStringLiteral("Lyravo Radio"));
    // The status browser lives in the window, which is never shown.
    placeBrowserView(*browser_, *this, rect());
    Timer1->setInterval(kPollInterval);
    connect(Timer1, &QTimer::timeout, this, &songtitle::Timer1_Timer);
    connect(browser_.get(), &Browser::documentComplete, this, &songtitle::extractTitle);
}

songtitle::~songtitle() = default;

void songtitle::load() {
    browser_->navigate(station, QString());
    Timer1->start();
}

void songtitle::extractTitle() {
    if (extracting_ || unloaded_)
        return;
    const QScopedValueRollback guard(extracting_, true);
    // Only a web document, wherever redirects led: a local file or other document never
    // reaches the page.
    const QString location = browser_->locationUrl();
    if (!isWebAddress(location)) {
        qCWarning(lcWindows) << "radio status not read from" << location.left(200);
        return;
    }
    const PageOrigin origin(browser_->page(), urlOrigin(location));
    const QString body = browser_->page().bodyHtml();
    // No body (no page, or one that did not answer): no title.
    if (unloaded_ || body.isEmpty())
        return;
    Text1 = songTitleFromStatus(body);
    Text1_Change(Text1);
}

// Each extraction sends its title, the same one again included, so a player page that was
// loaded anew meanwhile shows the station's title again within one poll.
void songtitle::Text1_Change(const QString& text) {
    if (text.size() > kSongTitleLimit)
        return;
    if (frmMain* main = forms_.find<frmMain>())
        main->page().runScript(scriptCall(u"updateSongName", {text}));
}

void songtitle::Timer1_Timer() {
    extractTitle();
    if (unloaded_)
        return;
    browser_->navigate(station, QString());
}

void songtitle::closeEvent(QCloseEvent* event) {
    unloaded_ = true;
    Timer1->stop();
    browser_->disconnect(this);
    QWidget::closeEvent(event);
}

// The station starts over: a running radio window goes, a new one loads the new station.
void beginRadioUpdate(frmMain& main, const QString& station) {
    Forms& forms = main.forms();
    forms.unload(forms.find<songtitle>());
    songtitle* radio = forms.open<songtitle>();
    if (!radio)
        return;
    // A station is a web address; anything else is no station at all.
    radio->station = isWebAddress(station) ? station : QString();
    if (radio->station.isEmpty() && !station.isEmpty())
        qCWarning(lcWindows) << "radio station refused, no web address:" << station.left(200);
    radio->load();
    ForceFore(main);
}

void stopRadioUpdate(frmMain& main, const QString&) {
    main.forms().unload(main.forms().find<songtitle>());
}

} // namespace lyravo

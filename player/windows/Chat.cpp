#include "player/windows/Chat.h"

#include "common/installsettings.h"
#include "common/scriptquote.h"
#include "common/windowdrag.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/webaddress.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/protocol/protocolurl.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScopedValueRollback>
#include <QTimer>

namespace lyravo {
namespace {

// Positions at the design's 15 twips per pixel.
constexpr QSize kClientSize{611, 334};           // 9165 × 5010 twips
constexpr QRect kBackgroundRect{0, 0, 615, 338}; // 0, 0, 9225 × 5070
constexpr QRect kTitleRect{67, 7, 55, 13};       // 1005, 105, 825 × 195
constexpr QRect kMinimizeRect{554, 5, 22, 13};   // 8310, 80, 330 × 195
constexpr QRect kCloseRect{579, 5, 23, 13};      // 8680, 80, 345 × 195
constexpr QRect kShareRect{540, 306, 22, 13};    // 8100, 4585, 330 × 195
constexpr QRect kBrowserRect{8, 24, 593, 301};   // 120, 360, 8895 × 4515
constexpr QRect kCoverRect{8, 24, 593, 305};     // 120, 360, 8895 × 4575
constexpr QRect kLoadingRect{160, 112, 281, 41}; // 2400, 1680, 4215 × 615 within the cover
constexpr int kLoadingPoints = 12;
constexpr std::chrono::milliseconds kPollInterval{500};

constexpr QStringView kChatPage = u"/chat/blab.php";
constexpr QStringView kSearch = u"search";
constexpr QStringView kUrl = u"url";
// The taskbar caption of the page's idle player, as the share takes it.
constexpr QStringView kNothingPlaying = u" The YouTube Media Player";

} // namespace

Chat::Chat(Forms& forms)
    : Timer1(new QTimer(this))
    , forms_(forms)
    , browser_(forms.platform().createBrowser()) {
    setUpFramelessCompanion(*this, QStringLiteral("Lyravo Chat"), kClientSize, 1);
    Image1 = addCompanionPicture(*this, u"chatbackground", kBackgroundRect);
    Label2 = addSilverText(*this, QStringLiteral("Lyravo Chat"), kTitleRect);
    Picture3 = addCompanionPicture(*this, u"minimize", kMinimizeRect);
    Image2 = addCompanionPicture(*this, u"close", kCloseRect);
    placeBrowserView(*browser_, *this, kBrowserRect);
    Frame1 = new LoadingCover(*this, kCoverRect, kLoadingRect, kLoadingPoints);
    // The share button sits on the browser's lower right corner.
    Picture1 = addCompanionPicture(*this, u"share", kShareRect);
    Picture1->raise();
    installGrabPointDrag(*this, {Image1, Label2});

    Timer1->setInterval(kPollInterval);
    connect(Timer1, &QTimer::timeout, this, &Chat::Timer1_Timer);
    connect(browser_.get(), &Browser::documentComplete, this, &Chat::documentComplete);
    connect(browser_.get(), &Browser::navigateError, this, &Chat::navigateError);
    connect(Picture3, &ClickableLabel::clicked, this, &QWidget::showMinimized);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unload(this); });
    connect(Picture1, &ClickableLabel::clicked, this, &Chat::Picture1_Click);
}

Chat::~Chat() = default;

void Chat::load() {
    const frmMain* main = loadedMain(forms_);
    base_ = main ? main->installSettings().webSite : QString();
    browser_->navigate(base_ + kChatPage, QString());
    placeBesideMain(*this, forms_);
}

// Every completed page starts the polling and uncovers the browser.
void Chat::documentComplete() {
    if (unloaded_)
        return;
    Timer1->start();
    Frame1->hide();
}

// Any failed navigation, at any time, closes the window.
void Chat::navigateError() {
    if (unloaded_)
        return;
    forms_.unload(this);
    showCompanionMessage(forms_, nullptr, QStringLiteral("Chat currently unavailable."));
}

void Chat::Timer1_Timer() {
    if (ticking_ || unloaded_)
        return;
    const QScopedValueRollback guard(ticking_, true);
    Page& page = browser_->page();
    const CompanionRequest request = readCompanionRequest(*browser_, base_);
    // The window may have been closed while the page was asked.
    if (unloaded_ || !Timer1->isActive())
        return;
    if (request.word == kSearch) {
        Timer1->stop();
        if (frmMain* main = loadedMain(forms_))
            search(*main, request.argument);
    } else if (request.word == kUrl) {
        Timer1->stop();
        openWebAddress(forms_.platform().shell, request.argument);
    } else {
        return;
    }
    if (unloaded_)
        return;
    clearCompanionRequest(page);
    Timer1->start();
}

// The search runs in the player page, which comes to the front and out of the mini player.
void Chat::search(frmMain& main, const QString& term) {
    Page& player = main.page();
    player.runScript(scriptCall(u"searchTabSelect"));
    player.runScript(QStringLiteral("lock=false"));
    player.runScript(u"makeRequest(1, " + scriptString(term) + u')');
    bringToFront(main);
    if (main.miniplayer == u"true") {
        main.enlargelock = QStringLiteral("true");
        main.Picture5_Click();
    }
}

// The page title from the taskbar caption: what follows the main window's caption's first
// word and one more character ("Lyravo - Title" gives " Title").
QString Chat::sharedText() {
    frmMain* main = loadedMain(forms_);
    if (!main || !forms_.isLoaded(u"Form6"))
        return {};
    const qsizetype blank = main->windowTitle().indexOf(u' ') + 1; // counted from 1; 0: none
    return forms_.form6().windowTitle().mid(blank + 1);
}

void Chat::Picture1_Click() {
    const QString shared = sharedText();
    if (shared == kNothingPlaying) {
        forms_.form8().showMessage(QStringLiteral("Nothing currently playing."));
        return;
    }
    Page& page = browser_->page();
    page.runScript(u"document.getElementById('ln').value = 'MUSICNOTE   " +
                   EscapeScriptText(shared) + u'\'');
    page.runScript(QStringLiteral("q14()"));
}

void Chat::closeEvent(QCloseEvent* event) {
    unloaded_ = true;
    Timer1->stop();
    browser_->disconnect(this);
    QWidget::closeEvent(event);
}

void showChat(frmMain& main, const QString&) {
    Forms& forms = main.forms();
    if (forms.isLoaded(u"Chat")) {
        ForceFore(forms.chat());
        return;
    }
    Chat& chat = forms.chat();
    chat.load();
    chat.show();
}

} // namespace lyravo

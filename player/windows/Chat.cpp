#include "player/windows/Chat.h"

#include "common/installsettings.h"
#include "common/scriptquote.h"
#include "common/twips.h"
#include "common/windowdrag.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/protocol/protocolurl.h"
#include "player/windows/Form8.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QSize kClientSize{9165, 5010};
constexpr QRect kBackgroundRect{0, 0, 9225, 5070};
constexpr QRect kTitleRect{1005, 105, 825, 195};
constexpr QRect kMinimizeRect{8310, 80, 330, 195};
constexpr QRect kCloseRect{8680, 80, 345, 195};
constexpr QRect kShareRect{8100, 4585, 330, 195};
constexpr QRect kBrowserRect{120, 360, 8895, 4515};
constexpr QRect kCoverRect{120, 360, 8895, 4575};
constexpr QRect kLoadingRect{2400, 1680, 4215, 615}; // within the cover
constexpr int kLoadingPoints = 12;
constexpr std::chrono::milliseconds kPollInterval{500};

constexpr QStringView kChatPage = u"/chat/blab.php";
// The taskbar caption of the page's idle player, as the share takes it.
constexpr QStringView kNothingPlaying = u" The YouTube Media Player";

} // namespace

Chat::Chat(Forms& forms)
    : Timer1(new QTimer(this))
    , forms_(forms)
    , browser_(forms.platform().createBrowser())
    , poll_(*Timer1, *browser_, forms.platform().shell,
            [this](const QString& term) { search(term); }) {
    setUpFramelessCompanion(*this, QStringLiteral("Lyravo Chat"), twipsToScreenPixels(kClientSize),
                            1);
    Image1 = addCompanionPicture(*this, u"chatbackground", twipsToScreenPixels(kBackgroundRect));
    Label2 = addSilverText(*this, QStringLiteral("Lyravo Chat"), twipsToScreenPixels(kTitleRect));
    Picture3 = addCompanionPicture(*this, u"minimize", twipsToScreenPixels(kMinimizeRect),
                                   QStringLiteral("Minimise"));
    Image2 = addCompanionPicture(*this, u"close", twipsToScreenPixels(kCloseRect),
                                 QStringLiteral("Close"));
    placeBrowserView(*browser_, *this, twipsToScreenPixels(kBrowserRect));
    Frame1 = new LoadingCover(*this, twipsToScreenPixels(kCoverRect),
                              twipsToScreenPixels(kLoadingRect), kLoadingPoints);
    // The share button sits on the browser's lower right corner.
    Picture1 = addCompanionPicture(*this, u"share", twipsToScreenPixels(kShareRect),
                                   QStringLiteral("Share"));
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
    const frmMain* main = forms_.find<frmMain>();
    const QString base = main ? main->installSettings().webSite : QString();
    poll_.setBase(base);
    browser_->navigate(base + kChatPage, QString());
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
    qCWarning(lcWindows) << "chat page failed to load";
    showCompanionMessage(forms_, nullptr, QStringLiteral("Chat currently unavailable."));
}

void Chat::Timer1_Timer() {
    poll_.tick();
}

// The search runs in the player page, which comes to the front and out of the mini player.
void Chat::search(const QString& term) {
    if (frmMain* main = forms_.find<frmMain>())
        searchInPlayer(*main, term, MiniPlayerExit::OnlyFromMiniPlayer);
}

// The title the player shows, after one blank: the part of its taskbar caption ("Lyravo - "
// and the title) that follows the first word of the main window's caption and one more
// character.
QString Chat::sharedText() {
    const frmMain* main = forms_.find<frmMain>();
    return main ? u' ' + main->shownTitle() : QString();
}

void Chat::Picture1_Click() {
    const QString shared = sharedText();
    if (shared == kNothingPlaying) {
        showToast(forms_, QStringLiteral("Nothing currently playing."));
        return;
    }
    Page& page = browser_->page();
    page.runScript(u"document.getElementById('ln').value = 'MUSICNOTE   " +
                   EscapeScriptText(shared) + u'\'');
    page.runScript(QStringLiteral("q14()"));
}

void Chat::closeEvent(QCloseEvent* event) {
    unloaded_ = true;
    poll_.close();
    browser_->disconnect(this);
    QWidget::closeEvent(event);
}

void showChat(frmMain& main, const QString&) {
    Forms& forms = main.forms();
    if (Chat* shown = forms.find<Chat>()) {
        ForceFore(*shown);
        return;
    }
    if (Chat* chat = forms.open<Chat>()) {
        chat->load();
        chat->show();
    }
}

} // namespace lyravo

/*
 * Hosts the charts page in a frameless window and polls it for requests. showCharts opens the
 * window and calls load, which gives the poll its base address, navigates and starts the timer;
 * each timeout then passes through Timer1_Timer to the poll. A loading cover lies over the browser
 * until a document completes. Closing sets unloaded_, closes the poll and cuts the browser's
 * signals, so late events find nothing to act on.
 */
#include "player/windows/Charts.h"

#include "common/twips.h"
#include "common/windowdrag.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/protocol/handoff.h"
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
constexpr QRect kTitleRect{1005, 105, 945, 195};
constexpr QRect kMinimizeRect{8310, 80, 330, 195};
constexpr QRect kCloseRect{8680, 80, 345, 195};
constexpr QRect kBrowserRect{120, 360, 8895, 4515};
// It has the browser's origin and width but is 60 twips taller (4575 against 4515), so it covers
// the browser completely.
constexpr QRect kCoverRect{120, 360, 8895, 4575};
constexpr QRect kLoadingRect{2400, 1680, 4215, 615}; // within the cover
constexpr int kLoadingPoints = 12;
constexpr std::chrono::milliseconds kPollInterval{500};

constexpr QStringView kChartsPage = u"/v2/playercharts.php";

} // namespace

// The poll takes references to the timer and the browser, so browser_ must stay declared before
// poll_: members are built in that order and destroyed in reverse, which lets the poll go first.
Charts::Charts(Forms& forms)
    : Timer1(new QTimer(this))
    , forms_(forms)
    , browser_(forms.platform().createBrowser())
    // The term goes to the player as a lyravo: link, as it came; a missing handler is not
    // reported.
    , poll_(*Timer1, *browser_, forms.platform().shell,
            [&shell = forms.platform().shell](const QString& term) {
                startSearchHandOff(shell, term);
            }) {
    setUpFramelessCompanion(*this, QStringLiteral("Lyravo Charts"),
                            twipsToScreenPixels(kClientSize), 1);
    Image1 = addCompanionPicture(*this, u"chartsbackground", twipsToScreenPixels(kBackgroundRect));
    Label2 = addSilverText(*this, QStringLiteral("Lyravo Charts"), twipsToScreenPixels(kTitleRect));
    Picture3 = addCompanionPicture(*this, u"minimize", twipsToScreenPixels(kMinimizeRect),
                                   QStringLiteral("Minimise"));
    Image2 = addCompanionPicture(*this, u"close", twipsToScreenPixels(kCloseRect),
                                 QStringLiteral("Close"));
    placeBrowserView(*browser_, *this, twipsToScreenPixels(kBrowserRect));
    // Created after the browser view is placed, since a later child widget is stacked above its
    // earlier siblings.
    Frame1 = new LoadingCover(*this, twipsToScreenPixels(kCoverRect),
                              twipsToScreenPixels(kLoadingRect), kLoadingPoints);
    installGrabPointDrag(*this, {Image1, Label2});

    Timer1->setInterval(kPollInterval);
    connect(Timer1, &QTimer::timeout, this, &Charts::Timer1_Timer);
    connect(browser_.get(), &Browser::documentComplete, Frame1, &QWidget::hide);
    connect(browser_.get(), &Browser::navigateError, this, &Charts::navigateError);
    connect(Picture3, &ClickableLabel::clicked, this, &QWidget::showMinimized);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unload(this); });
}

// Defined here, where Browser is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
Charts::~Charts() = default;

void Charts::load() {
    const frmMain* main = forms_.find<frmMain>();
    const QString base = main ? main->installSettings().playerServer : QString();
    // The base must be set before the timer starts, as the first tick may come 500 ms later.
    poll_.setBase(base);
    browser_->navigate(base + kChartsPage, QString());
    placeBesideMain(*this, forms_);
    // Unlike the chat's, this timer does not wait for the page: reads before it fail quietly.
    Timer1->start();
}

// Any failed navigation, at any time, closes the window.
void Charts::navigateError() {
    if (unloaded_)
        return;
    // forms_ is still read after this call, so the code relies on unload not destroying the window
    // at once.
    forms_.unload(this);
    qCWarning(lcWindows) << "charts page failed to load";
    showCompanionMessage(forms_, nullptr, QStringLiteral("Charts currently unavailable."));
}

void Charts::Timer1_Timer() {
    poll_.tick();
}

void Charts::closeEvent(QCloseEvent* event) {
    // Set first, so that a navigation failing during the teardown does not unload the window again
    // or show the message.
    unloaded_ = true;
    poll_.close();
    browser_->disconnect(this);
    // The cover is hidden by a direct connection with Frame1 as receiver, which disconnecting this
    // window does not remove.
    browser_->disconnect(Frame1);
    QWidget::closeEvent(event);
}

void showCharts(frmMain& main, const QString&) {
    Forms& forms = main.forms();
    // A window already open is only brought forward; its page is not loaded again.
    if (Charts* shown = forms.find<Charts>()) {
        ForceFore(*shown);
        return;
    }
    if (Charts* charts = forms.open<Charts>()) {
        // Loading comes before showing, so the window is already beside the player when it
        // appears.
        charts->load();
        charts->show();
    }
}

} // namespace lyravo

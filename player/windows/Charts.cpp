#include "player/windows/Charts.h"

#include "common/windowdrag.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/webaddress.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/protocol/handoff.h"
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
constexpr QRect kTitleRect{67, 7, 63, 13};       // 1005, 105, 945 × 195
constexpr QRect kMinimizeRect{554, 5, 22, 13};   // 8310, 80, 330 × 195
constexpr QRect kCloseRect{579, 5, 23, 13};      // 8680, 80, 345 × 195
constexpr QRect kBrowserRect{8, 24, 593, 301};   // 120, 360, 8895 × 4515
constexpr QRect kCoverRect{8, 24, 593, 305};     // 120, 360, 8895 × 4575
constexpr QRect kLoadingRect{160, 112, 281, 41}; // 2400, 1680, 4215 × 615 within the cover
constexpr int kLoadingPoints = 12;
constexpr std::chrono::milliseconds kPollInterval{500};

constexpr QStringView kChartsPage = u"/v2/playercharts.php";
constexpr QStringView kSearch = u"search";
constexpr QStringView kUrl = u"url";

} // namespace

Charts::Charts(Forms& forms)
    : Timer1(new QTimer(this))
    , forms_(forms)
    , browser_(forms.platform().createBrowser()) {
    setUpFramelessCompanion(*this, QStringLiteral("Lyravo Charts"), kClientSize, 1);
    Image1 = addCompanionPicture(*this, u"chartsbackground", kBackgroundRect);
    Label2 = addSilverText(*this, QStringLiteral("Lyravo Charts"), kTitleRect);
    Picture3 = addCompanionPicture(*this, u"minimize", kMinimizeRect);
    Image2 = addCompanionPicture(*this, u"close", kCloseRect);
    placeBrowserView(*browser_, *this, kBrowserRect);
    Frame1 = new LoadingCover(*this, kCoverRect, kLoadingRect, kLoadingPoints);
    installGrabPointDrag(*this, {Image1, Label2});

    Timer1->setInterval(kPollInterval);
    connect(Timer1, &QTimer::timeout, this, &Charts::Timer1_Timer);
    connect(browser_.get(), &Browser::documentComplete, Frame1, &QWidget::hide);
    connect(browser_.get(), &Browser::navigateError, this, &Charts::navigateError);
    connect(Picture3, &ClickableLabel::clicked, this, &QWidget::showMinimized);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unload(this); });
}

Charts::~Charts() = default;

void Charts::load() {
    const frmMain* main = loadedMain(forms_);
    base_ = main ? main->installSettings().playerServer : QString();
    browser_->navigate(base_ + kChartsPage, QString());
    placeBesideMain(*this, forms_);
    // Unlike the chat's, this timer does not wait for the page: reads before it fail quietly.
    Timer1->start();
}

// Any failed navigation, at any time, closes the window.
void Charts::navigateError() {
    if (unloaded_)
        return;
    forms_.unload(this);
    showCompanionMessage(forms_, nullptr, QStringLiteral("Charts currently unavailable."));
}

void Charts::Timer1_Timer() {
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
        // The term goes as it came; a missing handler is not reported.
        startSearchHandOff(forms_.platform().shell, request.argument);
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

void Charts::closeEvent(QCloseEvent* event) {
    unloaded_ = true;
    Timer1->stop();
    browser_->disconnect(this);
    browser_->disconnect(Frame1);
    QWidget::closeEvent(event);
}

void showCharts(frmMain& main, const QString&) {
    Forms& forms = main.forms();
    if (forms.isLoaded(u"Charts")) {
        ForceFore(forms.charts());
        return;
    }
    Charts& charts = forms.charts();
    charts.load();
    charts.show();
}

} // namespace lyravo

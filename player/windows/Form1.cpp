/*
 * Shows a frameless window with a web page in it: the page is requested while the window is built,
 * so one command can load the window early and another show it later. A cover lies over the
 * browser view until the first download ends. Both commands go through the form registry, and the
 * close picture unloads the window there.
 */
#include "player/windows/Form1.h"

#include "common/twips.h"
#include "common/windowdrag.h"
#include "platform/browser.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QSize kClientSize{3735, 3420};
constexpr QRect kBackgroundRect{0, 0, 3735, 3420};
constexpr QRect kCloseRect{3240, 75, 345, 195};
constexpr QRect kBrowserRect{120, 360, 3405, 2895};
constexpr QRect kCoverRect{120, 360, 3495, 2895};
// Wider than the cover and centred on it: it runs from -360 to 3855 across a cover 3495 wide, so
// 360 twips fall outside on either side.
constexpr QRect kLoadingRect{-360, 960, 4215, 1095}; // within the cover
constexpr int kLoadingPoints = 12;

constexpr QStringView kAboutPage = u"/v2/upgrade/about.php?version=";

} // namespace

Form1::Form1(Forms& forms)
    : forms_(forms)
    , browser_(forms.platform().createBrowser()) {
    setUpFramelessCompanion(*this, QStringLiteral("About Lyravo"), twipsToScreenPixels(kClientSize),
                            1);
    Image1 = addCompanionPicture(*this, u"aboutbackground", twipsToScreenPixels(kBackgroundRect));
    Image2 = addCompanionPicture(*this, u"close", twipsToScreenPixels(kCloseRect),
                                 QStringLiteral("Close"));
    placeBrowserView(*browser_, *this, twipsToScreenPixels(kBrowserRect));
    Frame1 = new LoadingCover(*this, twipsToScreenPixels(kCoverRect),
                              twipsToScreenPixels(kLoadingRect), kLoadingPoints);
    installGrabPointDrag(*this, {Image1});
    centreOnWorkArea(*this);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unload(this); });
    // Uncovered once the first load has ended, the engine's error page included; for good.
    connect(browser_.get(), &Browser::downloadComplete, Frame1, &QWidget::hide);

    // With no main window loaded there is no server address or version to ask with, so no
    // navigation starts.
    const frmMain* main = forms_.find<frmMain>();
    if (main)
        browser_->navigate(main->installSettings().playerServer + kAboutPage + main->Version,
                           QString());
}

// Defined here, where Browser is a complete type, because the unique_ptr member has to delete it.
Form1::~Form1() = default;

void prepareAbout(frmMain& main, const QString&) {
    main.forms().open<Form1>();
}

// A window loaded in advance keeps its page: shown as it is.
void showAbout(frmMain& main, const QString&) {
    Form1* about = main.forms().open<Form1>();
    if (!about)
        return;
    // A second request for a visible window brings it to the front instead of showing it again.
    if (about->isVisible())
        ForceFore(*about);
    else
        about->show();
}

} // namespace lyravo

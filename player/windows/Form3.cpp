#include "player/windows/Form3.h"

#include "common/windowdrag.h"
#include "platform/browser.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"

namespace lyravo {
namespace {

// Positions at the design's 15 twips per pixel.
constexpr QSize kClientSize{546, 306};           // 8190 × 4590 twips
constexpr QRect kBackgroundRect{0, 0, 546, 306}; // 0, 0, 8190 × 4590
constexpr QRect kCloseRect{513, 5, 23, 13};      // 7700, 80, 345 × 195
constexpr QRect kBrowserRect{8, 24, 526, 257};   // 120, 360, 7890 × 3855
constexpr QRect kCoverRect{8, 24, 529, 257};     // 120, 360, 7935 × 3855
constexpr QRect kLoadingRect{120, 88, 281, 73};  // 1800, 1320, 4215 × 1095 within the cover
constexpr int kLoadingPoints = 18;

constexpr QStringView kMessagesPage = u"/v2/upgrade/msgcenter.php?version=";

} // namespace

Form3::Form3(Forms& forms)
    : forms_(forms)
    , browser_(forms.platform().createBrowser()) {
    setUpFramelessCompanion(*this, QStringLiteral("Lyravo"), kClientSize, 1);
    Image1 = addCompanionPicture(*this, u"messagesbackground", kBackgroundRect);
    Image2 = addCompanionPicture(*this, u"close", kCloseRect);
    placeBrowserView(*browser_, *this, kBrowserRect);
    Frame1 = new LoadingCover(*this, kCoverRect, kLoadingRect, kLoadingPoints);
    installGrabPointDrag(*this, {Image1});
    centreOnWorkArea(*this);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unload(this); });
    // Uncovered by the first completed document; the engine's error page for a page that
    // failed counts as one, as it shows in the browser all the same. For good.
    connect(browser_.get(), &Browser::documentComplete, Frame1, &QWidget::hide);
    connect(browser_.get(), &Browser::navigateError, Frame1, &QWidget::hide);

    const frmMain* main = loadedMain(forms_);
    if (main)
        browser_->navigate(main->installSettings().playerServer + kMessagesPage + main->Version,
                           QString());
}

Form3::~Form3() = default;

} // namespace lyravo

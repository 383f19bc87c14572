#include "player/windows/Form3.h"

#include "common/twips.h"
#include "common/windowdrag.h"
#include "platform/browser.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QSize kClientSize{8190, 4590};
constexpr QRect kBackgroundRect{0, 0, 8190, 4590};
constexpr QRect kCloseRect{7700, 80, 345, 195};
constexpr QRect kBrowserRect{120, 360, 7890, 3855};
constexpr QRect kCoverRect{120, 360, 7935, 3855};
constexpr QRect kLoadingRect{1800, 1320, 4215, 1095}; // within the cover
constexpr int kLoadingPoints = 18;

constexpr QStringView kMessagesPage = u"/v2/upgrade/msgcenter.php?version=";

} // namespace

Form3::Form3(Forms& forms)
    : forms_(forms)
    , browser_(forms.platform().createBrowser()) {
    setUpFramelessCompanion(*this, QStringLiteral("Lyravo"), twipsToScreenPixels(kClientSize), 1);
    Image1 =
        addCompanionPicture(*this, u"messagesbackground", twipsToScreenPixels(kBackgroundRect));
    Image2 = addCompanionPicture(*this, u"close", twipsToScreenPixels(kCloseRect),
                                 QStringLiteral("Close"));
    placeBrowserView(*browser_, *this, twipsToScreenPixels(kBrowserRect));
    Frame1 = new LoadingCover(*this, twipsToScreenPixels(kCoverRect),
                              twipsToScreenPixels(kLoadingRect), kLoadingPoints);
    installGrabPointDrag(*this, {Image1});
    centreOnWorkArea(*this);
    connect(Image2, &ClickableLabel::clicked, this, [this] { forms_.unload(this); });
    // Uncovered by the first completed document; the engine's error page for a page that
    // failed counts as one, as it shows in the browser all the same. For good.
    connect(browser_.get(), &Browser::documentComplete, Frame1, &QWidget::hide);
    connect(browser_.get(), &Browser::navigateError, Frame1, &QWidget::hide);

    const frmMain* main = forms_.find<frmMain>();
    if (main)
        browser_->navigate(main->installSettings().playerServer + kMessagesPage + main->Version,
                           QString());
}

Form3::~Form3() = default;

} // namespace lyravo

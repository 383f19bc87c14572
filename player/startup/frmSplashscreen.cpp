/*
 * Shows the small start window and drives the start from load(). The main window is opened and
 * loaded first; only when that succeeds do the start sound, the second loading window and the
 * splash itself follow. If the main window does not open or its loading reports failure, load()
 * returns before any of these.
 */
#include "player/startup/frmSplashscreen.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "common/windowshape.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form4.h"
#include "player/windows/pictures.h"

#include <QLabel>
#include <QPainter>

namespace lyravo {
namespace {

constexpr QRect kStatusRect{16, 176, 466, 22};
constexpr QSize kClosePictureSize{13, 15};

} // namespace

frmSplashscreen::frmSplashscreen(Forms& forms)
    : forms_(forms)
    , status_(new QLabel(QStringLiteral("Connecting to Lyravo server..."), this))
    , closePicture_(new ClickableLabel(this)) {
    setUpLoadingWindow(*this);
    status_->setGeometry(kStatusRect);
    status_->setStyleSheet(QStringLiteral("color: white;"));
    closePicture_->setPixmap(closePicture(kClosePictureSize));
    // Flush with the top right corner: the left edge is the window width less the 13 pixels of the
    // picture.
    closePicture_->setGeometry(QRect(
        QPoint(kLoadingWindowSize.width() - kClosePictureSize.width(), 0), kClosePictureSize));
    closePicture_->setCursor(Qt::PointingHandCursor);
    connect(closePicture_, &ClickableLabel::clicked, this, &frmSplashscreen::closePictureClicked);
}

void frmSplashscreen::load() {
    frmMain* loaded = forms_.open<frmMain>();
    if (!loaded)
        return;
    frmMain& main = *loaded;
    // Set before main.load(), so that the loading already finds the version in place.
    main.Version = programs::kPlayerVersion.toString();
    if (!main.load())
        return;
    forms_.platform().sound.play(inProgramFolder(u"start.dll"));
    // From here on a failing step is skipped and the start goes on.
    applyDropShadow(*this);
    forms_.sLock = QStringLiteral("false");
    if (Form4* loading = forms_.open<Form4>())
        loading->Label1->setText(QStringLiteral("Connecting to Lyravo Server..."));
    // Centred while still hidden, so the window does not appear elsewhere first and then jump.
    centreOnWorkArea(*this);
    show();
}

void frmSplashscreen::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLoadingBackground(painter, rect());
}

// The rounded region is cut for one size, so each resize needs a new one.
void frmSplashscreen::resizeEvent(QResizeEvent*) {
    applyRoundedRegion(*this, 1);
}

// Giving up a start that hangs: every window goes, the main window included.
void frmSplashscreen::closePictureClicked() {
    forms_.unloadAllForms(QString());
}

} // namespace lyravo

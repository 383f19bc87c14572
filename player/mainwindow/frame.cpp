// The main window's frame: its pictures, their stacking, the layout pass that places them
// for the window's size, and the skin pictures loaded after each page load.

#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/windowshape.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/chrome/skinfolder.h"
#include "player/mainwindow/frmMain.h"

#include <QFont>
#include <QResizeEvent>

#include <cmath>

namespace lyravo {
namespace {

using Fit = PictureBox::Fit;

struct FramePiece {
    PictureBox* frmMain::*control;
    Fit fit;
    QStringView file;
};

// From back to front: later pieces cover earlier ones, so the corners lie over the ends of
// the strips and edges and the strips run behind everything.
constexpr FramePiece kFramePieces[] = {
    {&frmMain::Image5, Fit::Stretch, u"framemiddlebottom.jpg"},
    {&frmMain::Image6, Fit::Stretch, u"framemiddletop.jpg"},
    {&frmMain::Image7, Fit::Stretch, u"frameleft.jpg"},
    {&frmMain::Image2, Fit::Stretch, u"frameright.jpg"},
    {&frmMain::Image1, Fit::OwnSize, u"frametopleft.jpg"},
    {&frmMain::Label1, Fit::OwnSize, {}},
    {&frmMain::Image3, Fit::OwnSize, u"frametopright.jpg"},
    {&frmMain::Image4, Fit::OwnSize, u"framebottomright.jpg"},
    {&frmMain::Image8, Fit::OwnSize, u"framebottomleft.jpg"},
    {&frmMain::Image9, Fit::OwnSize, {}},
};

// After each page load, in this order, following the buttons' pictures.
constexpr std::pair<PictureBox * frmMain::*, QStringView> kFrameSkinPictures[] = {
    {&frmMain::Image1, u"frametopleft.jpg"},    {&frmMain::Image3, u"frametopright.jpg"},
    {&frmMain::Image8, u"framebottomleft.jpg"}, {&frmMain::Image4, u"framebottomright.jpg"},
    {&frmMain::Image6, u"framemiddletop.jpg"},  {&frmMain::Image5, u"framemiddlebottom.jpg"},
    {&frmMain::Image7, u"frameleft.jpg"},       {&frmMain::Image2, u"frameright.jpg"},
};

constexpr QSize kSizeGripPixels{9, 9};

} // namespace

QString builtInPicture(QStringView file) {
    return u":/chrome/" + file;
}

void frmMain::createFrame() {
    for (const FramePiece& piece : kFramePieces) {
        auto* control = new PictureBox(piece.fit, this);
        this->*piece.control = control;
        if (!piece.file.isEmpty())
            control->loadPicture(builtInPicture(piece.file));
        control->setCursor(Qt::ArrowCursor);
    }
    Image1->move(0, 0);
    Image9->resize(kSizeGripPixels);
    Image9->setCursor(Qt::SizeFDiagCursor);
    Label1->setText(QStringLiteral("Lyravo Player"));
    Label1->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192); background: transparent;"));
    // Small and narrow, so the caption fits its 62-pixel box.
    QFont caption = Label1->font();
    caption.setPixelSize(10);
    caption.setStretch(QFont::Condensed);
    Label1->setFont(caption);
    placeTwips(*Label1, frame::kTitleText);

    // The page and the buttons lie above every frame piece.
    if (QWidget* view = browser_->view()) {
        view->setParent(this);
        view->raise();
    }
    // The transport buttons lie over the title text from the start; the mini player's
    // closing hides them.
    createButtons();
    connectFramePieces();
    connectButtons();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized())
        Form_Resize();
}

void frmMain::Form_Resize() {
    if (isMinimized())
        return;
    applyRoundedRegion(*this, 0);
    const FrameLayout layout = frameLayout(geometryTwips().size());
    if (QWidget* view = browser_->view())
        placeTwips(*view, layout.browser);
    moveControlTwips(*Picture2, {layout.closeLeft, frame::kButtonTop});
    moveControlTwips(*Picture4, {layout.maximizeLeft, frame::kButtonTop});
    moveControlTwips(*Picture3, {layout.minimizeLeft, frame::kButtonTop});
    moveControlTwips(*Picture5, {layout.collapseLeft, frame::kButtonTop});
    moveControlTwips(*Image3, layout.topRightCorner);
    placeTwips(*Image2, layout.rightEdge);
    placeTwips(*Image7, layout.leftEdge);
    placeTwips(*Image6, layout.topStrip);
    moveControlTwips(*Image4, layout.bottomRightCorner);
    placeTwips(*Image5, layout.bottomStrip);
    moveControlTwips(*Image8, layout.bottomLeftCorner);
    moveControlTwips(*Image9, layout.sizeGrip.topLeft());
    page().runScript(scriptCall(u"checkPlayerSize"));
}

void frmMain::loadSkinPictures() {
    loadButtonSkinPictures();
    for (const auto& [control, file] : kFrameSkinPictures)
        (this->*control)->loadPicture(skinPicture(file.toString()));
}

QString frmMain::skinPicture(const QString& file) const {
    return skinFolder(programFolder(), Skin) + u'/' + file;
}

void frmMain::placeTwips(QWidget& control, const QRect& twips) {
    control.setGeometry(twipsToPixels(twips.left(), twipsPerPixel_.x),
                        twipsToPixels(twips.top(), twipsPerPixel_.y),
                        twipsToPixels(twips.width(), twipsPerPixel_.x),
                        twipsToPixels(twips.height(), twipsPerPixel_.y));
}

void frmMain::moveControlTwips(QWidget& control, QPoint twips) {
    control.move(twipsToPixels(twips.x(), twips.y(), twipsPerPixel_));
}

QRect frmMain::geometryTwips() const {
    return {pixelsToTwips(x(), twipsPerPixel_.x), pixelsToTwips(y(), twipsPerPixel_.y),
            pixelsToTwips(width(), twipsPerPixel_.x), pixelsToTwips(height(), twipsPerPixel_.y)};
}

void frmMain::resizeTwips(int width, int height) {
    resize(twipsToPixels(width, twipsPerPixel_.x), twipsToPixels(height, twipsPerPixel_.y));
}

void frmMain::moveTwips(double left, double top) {
    move(twipsToPixels(left, top, twipsPerPixel_));
}

namespace {

// Half of a length, to the nearest integer and a half to the even one.
double roundedHalf(double length) {
    return std::nearbyint(length / 2);
}

} // namespace

void frmMain::centreOnScreen(Halves halves) {
    const QRect window = geometryTwips();
    const double screenWidth = ScreenWidth.toDouble();
    const double screenHeight = ScreenHeight.toDouble();
    if (halves == Halves::Exact)
        moveTwips((screenWidth - window.width()) / 2, (screenHeight - window.height()) / 2);
    else
        moveTwips(roundedHalf(screenWidth) - roundedHalf(window.width()),
                  roundedHalf(screenHeight) - roundedHalf(window.height()));
}

} // namespace lyravo

// The main window's frame: its pictures, their stacking, the layout pass that places them
// for the window's size, the rounded shape, the skin pictures loaded after each page load
// and the caption of the mini player.

#include "player/mainwindow/mainframe.h"

#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/textfit.h"
#include "common/windowshape.h"
#include "platform/browser.h"
#include "platform/page.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/chrome/skinfolder.h"
#include "player/mainwindow/frmMain.h"

#include <QFont>

namespace lyravo {
namespace {

using Fit = PictureBox::Fit;

struct FramePiece {
    PictureBox* MainFrame::*control;
    Fit fit;
    QStringView file;
};

// From back to front: later pieces cover earlier ones, so the corners lie over the ends of
// the strips and edges and the strips run behind everything.
constexpr FramePiece kFramePieces[] = {
    {&MainFrame::Image5, Fit::Stretch, u"framemiddlebottom.jpg"},
    {&MainFrame::Image6, Fit::Stretch, u"framemiddletop.jpg"},
    {&MainFrame::Image7, Fit::Stretch, u"frameleft.jpg"},
    {&MainFrame::Image2, Fit::Stretch, u"frameright.jpg"},
    {&MainFrame::Image1, Fit::OwnSize, u"frametopleft.jpg"},
    {&MainFrame::Label1, Fit::OwnSize, {}},
    {&MainFrame::Image3, Fit::OwnSize, u"frametopright.jpg"},
    {&MainFrame::Image4, Fit::OwnSize, u"framebottomright.jpg"},
    {&MainFrame::Image8, Fit::OwnSize, u"framebottomleft.jpg"},
    {&MainFrame::Image9, Fit::OwnSize, {}},
};

// After each page load, in this order, following the buttons' pictures.
constexpr std::pair<PictureBox * MainFrame::*, QStringView> kFrameSkinPictures[] = {
    {&MainFrame::Image1, u"frametopleft.jpg"},    {&MainFrame::Image3, u"frametopright.jpg"},
    {&MainFrame::Image8, u"framebottomleft.jpg"}, {&MainFrame::Image4, u"framebottomright.jpg"},
    {&MainFrame::Image6, u"framemiddletop.jpg"},  {&MainFrame::Image5, u"framemiddlebottom.jpg"},
    {&MainFrame::Image7, u"frameleft.jpg"},       {&MainFrame::Image2, u"frameright.jpg"},
};

constexpr QSize kSizeGripPixels{9, 9};

} // namespace

QString builtInPicture(QStringView file) {
    return u":/chrome/" + file;
}

MainFrame::MainFrame(frmMain& main)
    : main_(main) {}

void MainFrame::create() {
    createPieces();
    createTitleText();
    // The page and the buttons lie above every frame piece.
    if (QWidget* view = main_.WebBrowser1().view()) {
        view->setParent(&main_);
        view->raise();
    }
    // The transport buttons lie over the title text from the start; the mini player's
    // closing hides them.
    createButtons();
    coverTitleText();
    connectFramePieces();
    connectButtons();
}

void MainFrame::createPieces() {
    for (const FramePiece& piece : kFramePieces) {
        auto* control = new PictureBox(piece.fit, &main_);
        this->*piece.control = control;
        if (!piece.file.isEmpty())
            control->loadPicture(builtInPicture(piece.file));
        control->setCursor(Qt::ArrowCursor);
    }
    Image1->move(0, 0);
    Image9->resize(kSizeGripPixels);
    Image9->setCursor(Qt::SizeFDiagCursor);
}

void MainFrame::createTitleText() {
    const QString title = QStringLiteral("Lyravo Player");
    Label1->setAccessibleName(title);
    Label1->setAccessibleDescription(QStringLiteral("Window title"));
    Label1->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192); background: transparent;"));
    // Small and narrow, so the caption fits its 62-pixel box; smaller still where the
    // desktop's font is wider.
    QFont caption = Label1->font();
    caption.setPixelSize(10);
    caption.setStretch(QFont::Condensed);
    Label1->setFont(caption);
    placeTwips(*Label1, frame::kTitleText);
    setFittedText(*Label1, title);
}

// The title reads whole or not at all: never in pieces between the transport buttons.
void MainFrame::coverTitleText() {
    bool covered = false;
    for (const PictureBox* button : {Picture6, Picture7, Picture8, Picture9})
        covered =
            covered || (!button->isHidden() && button->geometry().intersects(Label1->geometry()));
    Label1->setTextCovered(covered);
}

// A minimised window is laid out when it is restored.
void MainFrame::layOut() {
    if (main_.isMinimized())
        return;
    round();
    const FrameLayout layout = frameLayout(main_.geometryTwips().size());
    if (QWidget* view = main_.WebBrowser1().view())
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
    main_.page().runScript(scriptCall(u"checkPlayerSize"));
}

void MainFrame::round() {
    applyRoundedRegion(main_, 0);
}

void MainFrame::loadSkinPictures() {
    loadButtonSkinPictures();
    for (const auto& [control, file] : kFrameSkinPictures)
        (this->*control)->loadPicture(skinPicture(file.toString()));
}

QString MainFrame::skinPicture(const QString& file) const {
    return skinFolder(programFolder(), main_.Skin) + u'/' + file;
}

// Without back and forward, play and pause take the places of back and play.
void MainFrame::showMiniPlayerButtons(bool backAndForward) {
    Label1->hide();
    Picture7->show();
    Picture8->show();
    const int playLeft = backAndForward ? frame::kPlayLeft : frame::kBackLeft;
    const int pauseLeft = backAndForward ? frame::kPauseLeft : frame::kPlayLeft;
    const auto moveLeft = [this](PictureBox* button, int left) {
        button->move(twipsToPixels(left, main_.twipsPerPixel().x), button->y());
    };
    moveLeft(Picture6, frame::kBackLeft);
    moveLeft(Picture7, playLeft);
    moveLeft(Picture8, pauseLeft);
    moveLeft(Picture9, frame::kForwardLeft);
    Picture6->setVisible(backAndForward);
    Picture9->setVisible(backAndForward);
    coverTitleText();
}

void MainFrame::showTitleText() {
    Label1->show();
    for (PictureBox* button : {Picture6, Picture7, Picture8, Picture9})
        button->hide();
    coverTitleText();
}

void MainFrame::placeTwips(QWidget& control, const QRect& twips) {
    const TwipsPerPixel& perPixel = main_.twipsPerPixel();
    control.setGeometry(
        twipsToPixels(twips.left(), perPixel.x), twipsToPixels(twips.top(), perPixel.y),
        twipsToPixels(twips.width(), perPixel.x), twipsToPixels(twips.height(), perPixel.y));
}

void MainFrame::moveControlTwips(QWidget& control, QPoint twips) {
    control.move(twipsToPixels(twips.x(), twips.y(), main_.twipsPerPixel()));
}

} // namespace lyravo

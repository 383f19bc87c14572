// The three sizes of the player: normal, maximised and the always-on-top mini player in
// the lower right corner, whose layout follows the kind of media playing.

#include "player/mainwindow/sizemodes.h"

#include "common/scriptquote.h"
#include "common/windowshape.h"
#include "platform/page.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/mainwindow/frmMain.h"
#include "player/modeflags.h"

namespace lyravo {
namespace {

struct MiniLayout {
    QStringView playmode;
    QSize size;
    QSize cornerGap; // from the screen's right and bottom edge to the window's left and top
    bool backAndForward;
};

constexpr MiniLayout kMiniLayouts[] = {
    {u"youtube180", {5100, 3215}, {5200, 3750}, true},
    {u"youtube240", {5100, 4100}, {5200, 4700}, true},
    {u"asx", {4800, 1500}, {4900, 2100}, false},
};

QRect placeInCorner(const MiniLayout& layout, QSize screen) {
    return QRect(QPoint(screen.width() - layout.cornerGap.width(),
                        screen.height() - layout.cornerGap.height()),
                 layout.size);
}

const MiniLayout* miniLayout(const QString& playmode) {
    for (const MiniLayout& layout : kMiniLayouts)
        if (playmode.compare(layout.playmode, Qt::CaseInsensitive) == 0)
            return &layout;
    return nullptr;
}

// Rounded corners for the top band of the page and for the rest, joined.
QRegion reducedShape(QSize pixels) {
    return roundedRegion({0, 0}, {pixels.width(), 143}) +
           roundedRegion({0, 142}, {pixels.width(), pixels.height()});
}

void closeMiniPlayer(frmMain& main) {
    main.Label1->show();
    for (PictureBox* button : {main.Picture6, main.Picture7, main.Picture8, main.Picture9})
        button->hide();
    main.miniplayer = QStringLiteral("false");
    main.hide();
    main.resizeTwips(main.playerwidth, main.playerheight);
    main.centreOnScreen(frmMain::Halves::EachRounded);
    main.enlargelock = QStringLiteral("false");
    main.page().runScript(scriptCall(u"reducePlayer"));
    main.page().runScript(scriptCall(u"miniplayerClose"));
    showWithoutActivating(main, false);
}

void openMiniPlayer(frmMain& main, const MiniLayout& layout) {
    main.Label1->hide();
    main.Picture7->show();
    main.Picture8->show();
    const int playLeft = layout.backAndForward ? frame::kPlayLeft : frame::kBackLeft;
    const int pauseLeft = layout.backAndForward ? frame::kPauseLeft : frame::kPlayLeft;
    const auto moveLeft = [&main](PictureBox* button, int left) {
        button->move(twipsToPixels(left, main.twipsPerPixel().x), button->y());
    };
    moveLeft(main.Picture6, frame::kBackLeft);
    moveLeft(main.Picture7, playLeft);
    moveLeft(main.Picture8, pauseLeft);
    moveLeft(main.Picture9, frame::kForwardLeft);
    main.Picture6->setVisible(layout.backAndForward);
    main.Picture9->setVisible(layout.backAndForward);
    main.miniplayer = QStringLiteral("true");
    main.hide();
    main.resizeTwips(layout.size.width(), layout.size.height());
    main.page().runScript(scriptCall(u"miniplayer"));
    showWithoutActivating(main, true);
    main.enlargelock = QStringLiteral("true");
    const QRect place =
        placeInCorner(layout, {main.ScreenWidth.toInt(), main.ScreenHeight.toInt()});
    main.moveTwips(place.left(), place.top());
}

} // namespace

std::optional<QRect> miniPlayerGeometry(const QString& playmode, QSize screen) {
    const MiniLayout* layout = miniLayout(playmode);
    if (!layout)
        return std::nullopt;
    return placeInCorner(*layout, screen);
}

// Opens the mini player for the announced kind of media, or closes it while it is locked
// in its reduced shape. A maximised window comes back to its normal size first: only the
// size, since the maximise button's own release leaves the mini player through this toggle,
// and "fullscreen" can leave both flags set at once.
void frmMain::Picture5_Click() {
    if (isTrue(maximize))
        toggleMaximized(false);
    if (!isFalse(enlargelock)) {
        closeMiniPlayer(*this);
        return;
    }
    if (const MiniLayout* layout = miniLayout(playmode))
        openMiniPlayer(*this, *layout);
}

void fullscreen(frmMain& main, const QString&) {
    main.toggleMaximized(true);
}

// Used in the mini player: reshapes and centres the small window and unlocks it, so the
// collapse button opens the mini player anew instead of closing it.
void leaveReducedShape(frmMain& main, const QString&) {
    if (!isTrue(main.enlargelock))
        return;
    const QRegion shape = reducedShape(main.size());
    if (!shape.isEmpty()) {
        main.setMask(shape);
        main.centreOnScreen(frmMain::Halves::EachRounded);
        main.enlargelock = QStringLiteral("false");
    }
    showWithoutActivating(main, false);
}

} // namespace lyravo

// The three sizes of the player: normal, maximised and the always-on-top mini player in
// the lower right corner, whose layout follows the kind of media playing.

#include "player/mainwindow/sizemodes.h"

#include "common/scriptquote.h"
#include "common/windowshape.h"
#include "platform/page.h"
#include "player/chrome/framelayout.h"
#include "player/mainwindow/frmMain.h"
#include "player/mainwindow/mainframe.h"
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

} // namespace

SizeModes::SizeModes(frmMain& main)
    : main_(main) {}

std::optional<QRect> miniPlayerGeometry(const QString& playmode, QSize screen) {
    const MiniLayout* layout = miniLayout(playmode);
    if (!layout)
        return std::nullopt;
    return placeInCorner(*layout, screen);
}

// A maximised window comes back to its normal size first: only the size, since the maximise
// button's own release leaves the mini player through this toggle, and "fullscreen" can
// leave both flags set at once.
void SizeModes::toggleMiniPlayer() {
    if (isTrue(maximize))
        toggleMaximized(false);
    if (!isFalse(enlargelock)) {
        closeMiniPlayer();
        return;
    }
    if (const MiniLayout* layout = miniLayout(main_.playmode))
        openMiniPlayer(placeInCorner(*layout, screenTwips()), layout->backAndForward);
}

void SizeModes::leaveMiniPlayer() {
    if (isTrue(miniplayer))
        toggleMiniPlayer();
}

void SizeModes::closeMiniPlayer() {
    main_.frame().showTitleText();
    miniplayer = QStringLiteral("false");
    main_.hide();
    main_.resizeTwips(playerwidth, playerheight);
    main_.centreOnScreen(frmMain::Halves::EachRounded);
    enlargelock = QStringLiteral("false");
    main_.page().runScript(scriptCall(u"reducePlayer"));
    main_.page().runScript(scriptCall(u"miniplayerClose"));
    showWithoutActivating(main_, false);
}

// Sized first and placed last, once the window is shown on top.
void SizeModes::openMiniPlayer(const QRect& window, bool backAndForward) {
    main_.frame().showMiniPlayerButtons(backAndForward);
    miniplayer = QStringLiteral("true");
    main_.hide();
    main_.resizeTwips(window.width(), window.height());
    main_.page().runScript(scriptCall(u"miniplayer"));
    showWithoutActivating(main_, true);
    enlargelock = QStringLiteral("true");
    main_.moveTwips(window.left(), window.top());
}

QSize SizeModes::screenTwips() const {
    return {main_.ScreenWidth.toInt(), main_.ScreenHeight.toInt()};
}

// Anything but "false" counts as maximised, so an unexpected text restores.
void SizeModes::toggleMaximized(bool tellPage) {
    main_.hide();
    if (!isFalse(maximize)) {
        main_.resizeTwips(playerwidth, playerheight);
        main_.centreOnScreen(frmMain::Halves::Exact);
        maximize = QStringLiteral("false");
        if (tellPage)
            main_.page().runScript(scriptCall(u"reducePlayer"));
        main_.show();
    } else {
        main_.moveTwips(0, 0);
        const QSize screen = screenTwips();
        main_.resizeTwips(screen.width(), screen.height() - frame::kMaximizedBottomGap);
        maximize = QStringLiteral("true");
        if (tellPage)
            main_.page().runScript(scriptCall(u"enlargePlayer"));
        main_.show();
        main_.moveTwips(0, 0);
    }
    main_.frame().restoreNormalPicture(&MainFrame::Picture4);
}

// Used in the mini player: the collapse button then opens the mini player anew instead of
// closing it.
void SizeModes::leaveReducedShape() {
    if (!isTrue(enlargelock))
        return;
    const QRegion shape = reducedShape(main_.size());
    if (!shape.isEmpty()) {
        main_.setMask(shape);
        main_.centreOnScreen(frmMain::Halves::EachRounded);
        enlargelock = QStringLiteral("false");
    }
    showWithoutActivating(main_, false);
}

bool SizeModes::staysInPlace() const {
    return isTrue(maximize) || isTrue(fullscreenb);
}

bool SizeModes::isNormalSize() const {
    return !isTrue(maximize) && !isTrue(miniplayer) && !isTrue(fullscreenb);
}

void fullscreen(frmMain& main, const QString&) {
    main.sizeModes().toggleMaximized(true);
}

void leaveReducedShape(frmMain& main, const QString&) {
    main.sizeModes().leaveReducedShape();
}

} // namespace lyravo

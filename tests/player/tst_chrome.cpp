/*
 * Checks how the player's main window is laid out, drawn and operated with the mouse. The layout
 * and drag functions are called directly with numbers in twips, 15 to the pixel, while most other
 * tests build a ShownPlayer, send mouse events to its controls and compare pictures, geometry,
 * flags and the page's log. ShownPlayer clears that log once the page has loaded, so the log holds
 * what a test itself caused. The helpers send events straight to a named control and bypass the
 * search for the control under the pointer, so the stacking order has a test of its own.
 */
#include "player/bridge/commandchannel.h"
#include "player/chrome/dragresize.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/textbox.h"
#include "player/windows/Form6.h"
#include "tests/support/playerfixture.h"
#include "tests/support/skinfixture.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

using Member = PictureBox* MainFrame::*;

// The controls by their names, for the tables.
Member control(const QString& name) {
    // Built once, on the first call, and shared by the later ones.
    static const QHash<QString, Member> controls{
        {u"Image1"_s, &MainFrame::Image1},     {u"Image2"_s, &MainFrame::Image2},
        {u"Image3"_s, &MainFrame::Image3},     {u"Image4"_s, &MainFrame::Image4},
        {u"Image5"_s, &MainFrame::Image5},     {u"Image6"_s, &MainFrame::Image6},
        {u"Image7"_s, &MainFrame::Image7},     {u"Image8"_s, &MainFrame::Image8},
        {u"Image9"_s, &MainFrame::Image9},     {u"Label1"_s, &MainFrame::Label1},
        {u"Picture2"_s, &MainFrame::Picture2}, {u"Picture3"_s, &MainFrame::Picture3},
        {u"Picture4"_s, &MainFrame::Picture4}, {u"Picture5"_s, &MainFrame::Picture5},
        {u"Picture6"_s, &MainFrame::Picture6}, {u"Picture7"_s, &MainFrame::Picture7},
        {u"Picture8"_s, &MainFrame::Picture8}, {u"Picture9"_s, &MainFrame::Picture9},
    };
    // A name that is not in the table gives a null member pointer, which ShownPlayer::operator[]
    // would then apply. A control used in a new table row has to be listed here first.
    return controls.value(name);
}

// Mouse events as the window system delivers them: while a button is held, moves and the
// release go to the control where the press began, wherever the pointer is.
void sendMouse(QWidget* target, QEvent::Type type, QPoint local, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    // The screen position is worked out from the place of the target at this moment, so after a
    // drag has moved the window the same local point means another screen point. sendEvent handles
    // the event before it returns, which is why the event can live on the stack.
    QMouseEvent event(type, local, target->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A move with no button held, which is what separates hovering from dragTo().
void hover(QWidget* target, QPoint local = {2, 2}) {
    sendMouse(target, QEvent::MouseMove, local, Qt::NoButton, Qt::NoButton);
}

// In a press the button is both the cause of the event and part of the held buttons.
void press(QWidget* target, QPoint local = {2, 2}, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(target, QEvent::MouseButtonPress, local, button, button);
}

// A move has no causing button; the drag shows in the held buttons alone. The local point may lie
// outside the target, as it does in Qt while a button is held.
void dragTo(QWidget* target, QPoint local) {
    sendMouse(target, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton);
}

// The released button is the cause but no longer counts as held, so the held buttons are empty.
void release(QWidget* target, QPoint local = {2, 2}, Qt::MouseButton button = Qt::LeftButton) {
    sendMouse(target, QEvent::MouseButtonRelease, local, button, Qt::NoButton);
}

// Far outside any 22 × 13 button: in the page below it.
constexpr QPoint kOutside{5, 200};

// Cuts the path down to the file name: ":/chrome/play.bmp" and a skin's "default/play.bmp" both
// give "play.bmp". The result tells the state of a button, not whether its picture is built in or
// from a skin. Without a slash lastIndexOf gives -1 and the whole text stays.
QString shownFile(const PictureBox* box) {
    return box->pictureFile().mid(box->pictureFile().lastIndexOf(u'/') + 1);
}

// A player whose page has loaded, showing the skin "default" with a picture in every file.
struct ShownPlayer {
    // The order matters: the skin has to be on disk before the page load reads its pictures, and
    // the log is cleared last to drop the calls made by the load.
    ShownPlayer() {
        test::addSkinWithPictures(player.folder, u"default"_s, Qt::darkGray);
        player.completePage();
        player.page().log.clear();
    }
    frmMain& main() { return player.main(); }
    // Looks the control up by name on each use, so tables can name controls as text.
    PictureBox* operator[](const QString& name) { return main().frame().*control(name); }

    test::StartedPlayer player;
};

} // namespace

class TestChrome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void frameLayoutFollowsTheSize_data();
    void frameLayoutFollowsTheSize();
    void layoutPassPlacesTheControls();
    void framePiecesStackInOrder_data();
    void framePiecesStackInOrder();
    void minimisedWindowIsLaidOutOnRestore();
    void skinPicturesAfterPageLoad();
    void unreadablePictureKeepsTheCurrentOne();
    void buttonPictureStates_data();
    void buttonPictureStates();
    void topFramePiecesEndHover_data();
    void topFramePiecesEndHover();
    void maximizeToggle();
    void unexpectedMaximizeTextRestores();
    void closeByBottomStripOrButton_data();
    void closeByBottomStripOrButton();
    void minimizeLeavesMiniPlayerFirst();
    void leavingMaximisedMiniPlayerEnds_data();
    void leavingMaximisedMiniPlayerEnds();
    void dragGeometryFollowsTheBands_data();
    void dragGeometryFollowsTheBands();
    void resizeEdgesForTheWindowSystem_data();
    void resizeEdgesForTheWindowSystem();
    void dragOnTheWindow_data();
    void dragOnTheWindow();
    void resizePressPutsThePointerOnTheEdge();
    void pointerShapes();
};

// The expected values in twips follow from the width w and height h. The close button stands at w
// - 450 and each further caption button 360 to its left: 11970 gives 11520, 11160, 10800 and
// 10440. The browser is w - 190 wide and h - 470 high. The right edge starts at w - 835 and is 825
// wide, which leaves 10 twips free beside it.
void TestChrome::frameLayoutFollowsTheSize_data() {
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("browser");
    QTest::addColumn<QList<int>>("captionButtons"); // close, maximize, minimize, collapse
    QTest::addColumn<QPoint>("topRightCorner");
    QTest::addColumn<QRect>("rightEdge");
    QTest::addColumn<QPoint>("bottomRightCorner");
    QTest::addColumn<QRect>("bottomStrip");
    QTest::addColumn<QRect>("sizeGrip");

    // 798 × 478 pixels at 15 twips each.
    QTest::newRow("default size") << QSize(11970, 7170) << QRect(80, 340, 11780, 6700)
                                  << QList<int>{11520, 11160, 10800, 10440} << QPoint(10135, 0)
                                  << QRect(11135, 0, 825, 7170) << QPoint(10145, 6065)
                                  << QRect(0, 6140, 11970, 1020) << QRect(11835, 7035, 135, 135);
    // 1000 × 600 pixels, the size layoutPassPlacesTheControls() gives the real window.
    QTest::newRow("larger") << QSize(15000, 9000) << QRect(80, 340, 14810, 8530)
                            << QList<int>{14550, 14190, 13830, 13470} << QPoint(13165, 0)
                            << QRect(14165, 0, 825, 9000) << QPoint(13175, 7895)
                            << QRect(0, 7970, 15000, 1020) << QRect(14865, 8865, 135, 135);
    // 320 × 100 pixels. Even here the bottom strip starts at 470, which is 1500 - 1030, so it
    // overlaps the top strip, which is 1095 high.
    QTest::newRow("mini player") << QSize(4800, 1500) << QRect(80, 340, 4610, 1030)
                                 << QList<int>{4350, 3990, 3630, 3270} << QPoint(2965, 0)
                                 << QRect(3965, 0, 825, 1500) << QPoint(2975, 395)
                                 << QRect(0, 470, 4800, 1020) << QRect(4665, 1365, 135, 135);
}

void TestChrome::frameLayoutFollowsTheSize() {
    QFETCH(QSize, window);
    const FrameLayout layout = frameLayout(window);
    QTEST(layout.browser, "browser");
    // The four positions go into one list so that a single column can hold them, in the order
    // named at the column.
    const QList<int> captionButtons{layout.closeLeft, layout.maximizeLeft, layout.minimizeLeft,
                                    layout.collapseLeft};
    QTEST(captionButtons, "captionButtons");
    QTEST(layout.topRightCorner, "topRightCorner");
    QTEST(layout.rightEdge, "rightEdge");
    // The left edge and the top strip start at the origin and depend on one dimension each, so
    // they are compared directly and need no column.
    QCOMPARE(layout.leftEdge, QRect(0, 0, 825, window.height()));
    QCOMPARE(layout.topStrip, QRect(0, 0, window.width(), 1095));
    QTEST(layout.bottomRightCorner, "bottomRightCorner");
    // Both bottom corners share one top, so the left one is checked against the right one, which
    // the table has just confirmed.
    QCOMPARE(layout.bottomLeftCorner, QPoint(0, layout.bottomRightCorner.y()));
    QTEST(layout.bottomStrip, "bottomStrip");
    QTEST(layout.sizeGrip, "sizeGrip");
}

// At 15 twips per pixel the twips of the layout become pixels, rounded to the nearest.
void TestChrome::layoutPassPlacesTheControls() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    // In twips this is 15000 × 9000, so the numbers below are those of the "larger" row divided by
    // 15.
    main.resize(1000, 600);
    // 14550 / 15 = 970 exactly.
    QCOMPARE(shown[u"Picture2"_s]->geometry(), QRect(970, 5, 23, 13));
    QCOMPARE(shown[u"Picture5"_s]->pos(), QPoint(898, 5));
    QCOMPARE(shown[u"Picture7"_s]->pos(), QPoint(94, 5)); // transport buttons stay
    // 13165 / 15 = 877.67, which goes up to 878; cutting off the fraction would give 877.
    QCOMPARE(shown[u"Image3"_s]->pos(), QPoint(878, 0));
    // 14165 / 15 = 944.33 goes down to 944, and 825 / 15 = 55.
    QCOMPARE(shown[u"Image2"_s]->geometry(), QRect(944, 0, 55, 600));
    // 7970 / 15 = 531.33 goes down to 531. The strip is 68 high and ends at 599, one pixel above
    // the lower edge of the window.
    QCOMPARE(shown[u"Image5"_s]->geometry(), QRect(0, 531, 1000, 68));
    QCOMPARE(shown[u"Image4"_s]->pos(), QPoint(878, 526));
    QCOMPARE(shown[u"Image9"_s]->geometry(), QRect(991, 591, 9, 9));
    // The layout pass also tells the page about the new size, and that call is the latest entry in
    // the log.
    QCOMPARE(shown.player.page().log.last(), u"run checkPlayerSize()"_s);
    // An empty mask would mean that the window has no shape of its own, so this comes before the
    // points are tested.
    QVERIFY(!main.mask().isEmpty());
    QVERIFY(!main.mask().contains(QPoint(0, 0))); // rounded corner
    // The right edge covers 944 to 998, since 944 + 55 = 999 is the first column beyond it.
    QVERIFY(main.mask().contains(QPoint(998, 300)));
    QVERIFY(!main.mask().contains(QPoint(999, 300))); // the last column: no frame piece there

    // Back at the default size: the close button 30 pixels from the right edge, the page's
    // lower edge 130 twips above the window's.
    main.resize(798, 478);
    QCOMPARE(main.width() - shown[u"Picture2"_s]->x(), 30);
    // 6140 / 15 = 409.33, rounded down.
    QCOMPARE(shown[u"Image5"_s]->y(), 409);
}

// The points are window pixels and hold for a window of 798 × 478, where for example the right
// edge starts at 742 and the bottom strip at 409. A change to the layout can move a piece away
// from its point.
void TestChrome::framePiecesStackInOrder_data() {
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QString>("front");

    QTest::newRow("top-left corner over top strip and left edge") << QPoint(2, 2) << u"Image1"_s;
    // The corner starts at 676 and the right edge at 742, so both cover x = 790 and the order
    // decides.
    QTest::newRow("top-right corner over right edge") << QPoint(790, 2) << u"Image3"_s;
    QTest::newRow("bottom-left corner over bottom strip") << QPoint(3, 470) << u"Image8"_s;
    QTest::newRow("bottom-right corner over bottom strip") << QPoint(700, 470) << u"Image4"_s;
    // The grip covers 789 to 797 across and 469 to 477 down, inside the area of the corner.
    QTest::newRow("size grip over bottom-right corner") << QPoint(792, 472) << u"Image9"_s;
    QTest::newRow("title text over top strip") << QPoint(117, 16) << u"Label1"_s;
    // The transport buttons lie over the title text from the start.
    QTest::newRow("play button over title text") << QPoint(100, 10) << u"Picture7"_s;
    QTest::newRow("forward button over title text") << QPoint(150, 10) << u"Picture9"_s;
    // The button starts at 10440 / 15 = 696, the corner behind it at 676.
    QTest::newRow("button over corner") << QPoint(700, 8) << u"Picture5"_s;
    QTest::newRow("top strip over edges") << QPoint(400, 3) << u"Image6"_s;
}

void TestChrome::framePiecesStackInOrder() {
    QFETCH(QPoint, point);
    QFETCH(QString, front);
    ShownPlayer shown;
    // Sets the size for which the points were chosen, whatever size the window had after loading.
    shown.main().resize(798, 478);
    // childAt() gives the topmost visible child at the point, so this checks the stacking order of
    // the real widgets.
    QCOMPARE(shown.main().childAt(point), shown[front]);
}

void TestChrome::minimisedWindowIsLaidOutOnRestore() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.setWindowState(Qt::WindowMinimized);
    main.resize(1000, 600);
    // Calls the layout pass directly as well, so the result does not depend on whether a resize
    // event reaches a minimised window.
    main.Form_Resize();
    QCOMPARE(shown[u"Picture2"_s]->x(), 768); // still laid out for 798 pixels
    // A skipped pass must not tell the page about a size either.
    QVERIFY(!shown.player.page().log.contains(u"run checkPlayerSize()"_s));
    main.setWindowState(Qt::WindowNoState);
    // The restore alone brings the layout up to date with the 1000 pixels set while minimised; the
    // test does not resize again.
    QCOMPARE(shown[u"Picture2"_s]->x(), 970);
}

void TestChrome::skinPicturesAfterPageLoad() {
    // Not a ShownPlayer, because the page must not have loaded before the maximize text is set
    // below.
    test::StartedPlayer player;
    test::addSkinWithPictures(player.folder, u"default"_s, Qt::red);
    frmMain& main = player.main();
    main.maximize = u"true"_s; // the page load shows the maximise picture whatever the state
    player.completePage();
    const QString folder = player.folder.file(u"skins/default/"_s);
    QCOMPARE(main.Picture4->pictureFile(), folder + u"maximize.bmp"_s);
    QCOMPARE(main.Image6->pictureFile(), folder + u"framemiddletop.jpg"_s);
    QCOMPARE(main.Image1->size(), QSize(121, 73)); // a corner takes its picture's size

    // A skin with nothing but its marker keeps every picture of the skin before.
    player.folder.addSkin(u"bare"_s);
    // The chosen skin takes effect with the next page load, which also sets Skin.
    main.playerskin = u"bare"_s;
    player.completePage();
    QCOMPARE(main.Skin, u"bare"_s);
    // The path still points into the folder of the earlier skin. Comparing the whole path shows
    // this; the file name alone would be the same for both skins.
    QCOMPARE(main.Picture7->pictureFile(), folder + u"play.bmp"_s);
    QCOMPARE(main.Image4->pictureFile(), folder + u"framebottomright.jpg"_s);
}

void TestChrome::unreadablePictureKeepsTheCurrentOne() {
    // This player gets no skin at all, unlike the second one further down.
    test::StartedPlayer player;
    player.completePage();
    // Before any skin picture loads, every control shows its built-in picture.
    QCOMPARE(player.main().Picture7->pictureFile(), u":/chrome/play.bmp"_s);
    QCOMPARE(player.main().Image6->pictureFile(), u":/chrome/framemiddletop.jpg"_s);

    ShownPlayer shown;
    // Three ways for a picture to fail, set up after the skin has loaded: a file that is no image,
    // an empty file and a missing file. Hover, press and release ask for one each.
    shown.player.folder.write(u"skins/default/playhi.bmp"_s, "not a picture");
    shown.player.folder.write(u"skins/default/playdown.bmp"_s, QByteArray());
    QFile::remove(shown.player.folder.file(u"skins/default/play.bmp"_s));
    PictureBox* play = shown[u"Picture7"_s];
    hover(play);
    press(play);
    release(play);
    QCOMPARE(shownFile(play), u"play.bmp"_s);
    // The file name alone would not show that the button still has an image to draw.
    QVERIFY(!play->pixmap().isNull());
    QCOMPARE(shown.player.page().log, QStringList{u"run play()"_s}); // the action still runs
}

// The steps are words that the test turns into mouse events, played in order on one button. The
// rows without page calls expect an empty log.
void TestChrome::buttonPictureStates_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("pageCalls");

    QTest::newRow("hover") << u"Picture6"_s << QStringList{u"hover"_s} << u"backhi.bmp"_s
                           << QStringList();
    QTest::newRow("press") << u"Picture8"_s << QStringList{u"press"_s} << u"pausedown.bmp"_s
                           << QStringList();
    // A move shows the highlighted picture even while the button is held, so the pressed picture
    // lasts until the pointer first moves.
    QTest::newRow("move while pressed") << u"Picture8"_s << QStringList{u"press"_s, u"dragInside"_s}
                                        << u"pausehi.bmp"_s << QStringList();
    // The play button acts although the release lies outside it, whereas the close and collapse
    // rows below expect no action in that case.
    QTest::newRow("play released in the page")
        << u"Picture7"_s << QStringList{u"press"_s, u"dragOut"_s, u"releaseOut"_s} << u"play.bmp"_s
        << QStringList{u"run play()"_s};
    QTest::newRow("back") << u"Picture6"_s << QStringList{u"press"_s, u"release"_s} << u"back.bmp"_s
                          << QStringList{u"run getPrevPlaylist()"_s};
    QTest::newRow("pause") << u"Picture8"_s << QStringList{u"press"_s, u"release"_s}
                           << u"pause.bmp"_s << QStringList{u"run pause()"_s};
    QTest::newRow("forward") << u"Picture9"_s << QStringList{u"press"_s, u"release"_s}
                             << u"forward.bmp"_s << QStringList{u"run getNextPlaylist()"_s};
    QTest::newRow("right button acts too")
        << u"Picture7"_s << QStringList{u"pressRight"_s, u"releaseRight"_s} << u"play.bmp"_s
        << QStringList{u"run play()"_s};
    QTest::newRow("close released elsewhere stays open")
        << u"Picture2"_s << QStringList{u"press"_s, u"dragOut"_s, u"releaseOut"_s} << u"close.bmp"_s
        << QStringList();
    // The normal picture returns even though the click does not count.
    QTest::newRow("collapse released elsewhere does nothing")
        << u"Picture5"_s << QStringList{u"press"_s, u"releaseOut"_s} << u"collapse.bmp"_s
        << QStringList();
}

void TestChrome::buttonPictureStates() {
    QFETCH(QString, button);
    QFETCH(QStringList, steps);
    ShownPlayer shown;
    // In this mode a click on Picture5 opens the mini player, as leavingMaximisedMiniPlayerEnds()
    // relies on, so the check of miniplayer at the end has something to catch.
    shown.main().playmode = u"asx"_s;
    PictureBox* box = shown[button];
    for (const QString& step : steps) {
        if (step == u"hover")
            hover(box);
        else if (step == u"press")
            press(box);
        else if (step == u"pressRight")
            press(box, {2, 2}, Qt::RightButton);
        else if (step == u"dragInside")
            dragTo(box, {4, 3});
        else if (step == u"dragOut")
            dragTo(box, kOutside);
        else if (step == u"release")
            release(box);
        else if (step == u"releaseRight")
            release(box, {2, 2}, Qt::RightButton);
        else if (step == u"releaseOut")
            release(box, kOutside);
    }
    QTEST(shownFile(box), "picture");
    QTEST(shown.player.page().log, "pageCalls");
    // These two checks hold for the whole table, so a row must not complete a click on the close
    // or collapse button. A completed close is covered by closeByBottomStripOrButton().
    QVERIFY(shown.player.forms.isLoaded(u"frmMain"_s));
    QCOMPARE(shown.main().miniplayer, u"false"_s);
}

// The pieces differ in the buttons they put back. The top-left corner leaves Picture4 highlighted,
// the top-right corner puts back the four caption buttons, and the top strip puts back the
// transport buttons too.
void TestChrome::topFramePiecesEndHover_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QStringList>("restored");

    QTest::newRow("top-left corner")
        << u"Image1"_s << QStringList{u"Picture3"_s, u"Picture2"_s, u"Picture5"_s};
    QTest::newRow("top-right corner")
        << u"Image3"_s << QStringList{u"Picture3"_s, u"Picture2"_s, u"Picture4"_s, u"Picture5"_s};
    QTest::newRow("top strip") << u"Image6"_s
                               << QStringList{u"Picture2"_s, u"Picture3"_s, u"Picture4"_s,
                                              u"Picture5"_s, u"Picture6"_s, u"Picture7"_s,
                                              u"Picture8"_s, u"Picture9"_s};
}

void TestChrome::topFramePiecesEndHover() {
    QFETCH(QString, piece);
    QFETCH(QStringList, restored);
    ShownPlayer shown;
    const QStringList buttons{u"Picture2"_s, u"Picture3"_s, u"Picture4"_s, u"Picture5"_s,
                              u"Picture6"_s, u"Picture7"_s, u"Picture8"_s, u"Picture9"_s};
    // Hovering over the next button does not end the highlight of the one before, so after this
    // loop the eight buttons are highlighted together.
    for (const QString& button : buttons)
        hover(shown[button]);
    hover(shown[piece]);
    for (const QString& button : buttons) {
        // With != exactly one of the two must hold: a listed button is back to normal, and one
        // that is not listed is still highlighted. The message names the button that broke this.
        const bool hovered = shownFile(shown[button]).endsWith(u"hi.bmp");
        QVERIFY2(hovered != restored.contains(button), qPrintable(button));
    }
    QCOMPARE(shown[piece]->cursor().shape(), Qt::ArrowCursor);
}

void TestChrome::maximizeToggle() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    // The screen size is text in twips: 12000 × 9000 is 800 × 600 pixels. The saved player size of
    // 12600 × 7500 is 840 × 500 pixels, wider than the screen on purpose of the position checked
    // below.
    main.ScreenWidth = u"12000"_s;
    main.ScreenHeight = u"9000"_s;
    main.playerwidth = 12600;
    main.playerheight = 7500;
    PictureBox* maximize = shown[u"Picture4"_s];
    press(maximize);
    release(maximize);
    QCOMPARE(main.maximize, u"true"_s);
    // (9000 - 390) / 15 = 574.
    QCOMPARE(main.geometry(), QRect(0, 0, 800, 574)); // 390 twips free at the bottom
    QCOMPARE(shownFile(maximize), u"restore.bmp"_s);
    QVERIFY(main.isVisible());
    QVERIFY(!shown.player.page().log.contains(u"run enlargePlayer()"_s));

    // A double click on the top strip restores: the saved size, centred.
    sendMouse(shown[u"Image6"_s], QEvent::MouseButtonDblClick, {300, 10}, Qt::LeftButton,
              Qt::LeftButton);
    // The release that ends the double click must not toggle a second time, so the state is
    // compared after it.
    release(shown[u"Image6"_s], {300, 10});
    QCOMPARE(main.maximize, u"false"_s);
    // Centred on the full 800 × 600 screen: (800 - 840) / 2 = -20 and (600 - 500) / 2 = 50. The
    // free strip at the bottom is not taken into account, and a negative left edge is kept.
    QCOMPARE(main.geometry(), QRect(-20, 50, 840, 500));
    QCOMPARE(shownFile(maximize), u"maximize.bmp"_s);
}

void TestChrome::unexpectedMaximizeTextRestores() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    // Neither "true" nor "false". The toggle treats such text like the maximised state, so one
    // click leads back to a defined value.
    main.maximize = u"yes"_s;
    press(shown[u"Picture4"_s]);
    release(shown[u"Picture4"_s]);
    QCOMPARE(main.maximize, u"false"_s);
    QCOMPARE(shownFile(shown[u"Picture4"_s]), u"maximize.bmp"_s);
}

// The release point is in the control's own coordinates, so -100 lies above the strip.
void TestChrome::closeByBottomStripOrButton_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("closes");

    QTest::newRow("bottom strip click") << u"Image5"_s << QPoint(300, 40) << true;
    QTest::newRow("bottom strip, released outside") << u"Image5"_s << QPoint(300, -100) << false;
    QTest::newRow("close button click") << u"Picture2"_s << QPoint(3, 3) << true;
}

void TestChrome::closeByBottomStripOrButton() {
    QFETCH(QString, control);
    QFETCH(QPoint, releaseAt);
    ShownPlayer shown;
    // Presses at x = 300 on the wide bottom strip and at x = 3 on the close button, which is 23
    // pixels wide and does not reach 300.
    press(shown[control], {300 < shown[control]->width() ? 300 : 3, 3});
    release(shown[control], releaseAt);
    // Asks the form list and does not touch the window, which is no longer loaded in the rows that
    // close it.
    QTEST(!shown.player.forms.isLoaded(u"frmMain"_s), "closes");
}

void TestChrome::minimizeLeavesMiniPlayerFirst() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.playmode = u"youtube180"_s;
    // Enters the mini player by calling the click handler directly; the minimise button below is
    // operated with mouse events.
    main.Picture5_Click();
    QCOMPARE(main.miniplayer, u"true"_s);
    press(shown[u"Picture3"_s]);
    release(shown[u"Picture3"_s]);
    QCOMPARE(main.miniplayer, u"false"_s);
    // It is Form6 that ends up minimised, while the main window itself is hidden.
    QVERIFY(shown.player.forms.form6().isMinimized());
    QVERIFY(!main.isVisible());
    QCOMPARE(shownFile(shown[u"Picture3"_s]), u"minimize.bmp"_s);
}

// "fullscreen" in the mini player leaves the window maximised with the mini player's flags
// set. Each way out of that state ends; the mini player is left and the normal size comes
// back before the entry's own action (the maximise toggle maximises again, the play link
// opens the mini player anew).
void TestChrome::leavingMaximisedMiniPlayerEnds_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("maximize");
    QTest::addColumn<QString>("miniplayer");
    QTest::addColumn<QRect>("geometry");

    // The same screen and player size as in maximizeToggle(), and so the same two rectangles.
    const QRect normal(-20, 50, 840, 500);
    const QRect maximised(0, 0, 800, 574);
    QTest::newRow("collapse button") << u"collapse"_s << u"false"_s << u"false"_s << normal;
    QTest::newRow("minimise button") << u"minimise"_s << u"false"_s << u"false"_s << normal;
    QTest::newRow("maximise button") << u"maximise"_s << u"true"_s << u"false"_s << maximised;
    QTest::newRow("double click on the top strip")
        << u"double click"_s << u"true"_s << u"false"_s << maximised;
    // The mini player is 4800 × 1500 twips, so 320 × 100 pixels. At (473, 460) it ends 7 pixels
    // from the right and 40 from the bottom of the 800 × 600 screen.
    QTest::newRow("play link") << u"play link"_s << u"false"_s << u"true"_s
                               << QRect(473, 460, 320, 100);
}

void TestChrome::leavingMaximisedMiniPlayerEnds() {
    QFETCH(QString, entry);
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.ScreenWidth = u"12000"_s;
    main.ScreenHeight = u"9000"_s;
    main.playerwidth = 12600;
    main.playerheight = 7500;
    main.playmode = u"asx"_s;
    // The mini player has to be entered before the command runs, since the state under test is the
    // two combined.
    main.Picture5_Click();
    // Runs the command's handler directly on the window, with an empty argument.
    findCommand(u"fullscreen")->run(main, QString());
    // Confirms the starting state. Joining the three texts checks them in one comparison, and the
    // message on failure shows which one differs.
    QCOMPARE(main.maximize + main.miniplayer + main.enlargelock, u"truetruetrue"_s);

    if (entry == u"collapse"_s) {
        press(shown[u"Picture5"_s]);
        release(shown[u"Picture5"_s]);
    } else if (entry == u"minimise"_s) {
        press(shown[u"Picture3"_s]);
        release(shown[u"Picture3"_s]);
        QVERIFY(shown.player.forms.form6().isMinimized());
    } else if (entry == u"maximise"_s) {
        press(shown[u"Picture4"_s]);
        release(shown[u"Picture4"_s]);
    } else if (entry == u"double click"_s) {
        sendMouse(shown[u"Image6"_s], QEvent::MouseButtonDblClick, {300, 10}, Qt::LeftButton,
                  Qt::LeftButton);
        release(shown[u"Image6"_s], {300, 10});
    } else {
        // A page command reaches the window as a change of this text box, so setting the text is
        // enough to run the play link.
        main.Text2->setText(u"lyravo:play/Song*abc"_s);
    }
    QTEST(main.maximize, "maximize");
    QTEST(main.miniplayer, "miniplayer");
    // The lock belongs to the mini player: it is released when the mini player is left and set
    // again when the play link opens it anew.
    QCOMPARE(main.enlargelock, main.miniplayer);
    QTEST(main.geometry(), "geometry");
    QCOMPARE(shownFile(shown[u"Picture4"_s]),
             main.maximize == u"true"_s ? u"restore.bmp"_s : u"maximize.bmp"_s);
}

// The points are relative to the window's corner before the drag. A move shifts the window by the
// way of the pointer: from (4000, 100) to (7500, 1700) is (3500, 1600), which takes (3000, 1500)
// to (6500, 3100).
void TestChrome::dragGeometryFollowsTheBands_data() {
    QTest::addColumn<QPoint>("press");   // within the window, twips
    QTest::addColumn<QPoint>("pointer"); // from the window's top-left corner before
    QTest::addColumn<bool>("miniplayer");
    QTest::addColumn<QRect>("result");

    // The window: 11970 × 7170 at (3000, 1500); the bands are 150 twips.
    QTest::newRow("top strip moves")
        << QPoint(4000, 100) << QPoint(7500, 1700) << false << QRect(6500, 3100, 11970, 7170);
    // When resizing, the pointer's offset from the window's corner becomes the size; the distance
    // between the press and the edge is not added.
    QTest::newRow("grip down and right follows")
        << QPoint(11900, 7100) << QPoint(13000, 8500) << false << QRect(3000, 1500, 13000, 8500);
    // 9000 × 4500 would be smaller than the default size, which is the lower limit in both
    // directions.
    QTest::newRow("grip up and left keeps the default size")
        << QPoint(11900, 7100) << QPoint(9000, 4500) << false << QRect(3000, 1500, 11970, 7170);
    // The pointer's 7500 is ignored, because the press lay in the right band alone.
    QTest::newRow("right band: height becomes the default")
        << QPoint(11900, 500) << QPoint(13000, 7500) << false << QRect(3000, 1500, 13000, 7170);
    QTest::newRow("bottom band: width becomes the default")
        << QPoint(500, 7100) << QPoint(13000, 7500) << false << QRect(3000, 1500, 11970, 7500);
    // The band starts at 11970 - 150 = 11820, and a press exactly there still counts as outside,
    // so the window moves by (100, 100).
    QTest::newRow("just outside the right band moves")
        << QPoint(11820, 500) << QPoint(11920, 600) << false << QRect(3100, 1600, 11970, 7170);
    // The same press and pointer as in the row where the grip follows; the flag alone makes the
    // difference.
    QTest::newRow("mini player: grip changes nothing")
        << QPoint(11900, 7100) << QPoint(13000, 8500) << true << QRect(3000, 1500, 11970, 7170);
    QTest::newRow("mini player: top strip still moves")
        << QPoint(4000, 100) << QPoint(4100, 200) << true << QRect(3100, 1600, 11970, 7170);
}

void TestChrome::dragGeometryFollowsTheBands() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, pointer);
    QFETCH(bool, miniplayer);
    const QRect window(3000, 1500, 11970, 7170);
    const QSize band(150, 150);
    // The press and the pointer are handed over as screen positions, so the window's corner is
    // added to the table's offsets.
    const DragGrab grab = grabFrame(window.topLeft() + press, window, band);
    QTEST(dragGeometry(grab, window.topLeft() + pointer, window, QSize(11970, 7170), band,
                       miniplayer),
          "result");
}

// The bands are those of the drag table, but the result is the set of edges to resize. An empty
// set stands for a move.
void TestChrome::resizeEdgesForTheWindowSystem_data() {
    QTest::addColumn<QPoint>("press"); // within the window, twips
    QTest::addColumn<Qt::Edges>("edges");

    // The window: 11970 × 7170; the bands are 150 twips.
    QTest::newRow("top strip: a move") << QPoint(4000, 100) << Qt::Edges();
    QTest::newRow("size grip: right and bottom")
        << QPoint(11900, 7100) << (Qt::RightEdge | Qt::BottomEdge);
    // A single edge is an enumerator, not a flag set, so it is converted to match the type of the
    // column.
    QTest::newRow("right band") << QPoint(11900, 500) << Qt::Edges(Qt::RightEdge);
    QTest::newRow("bottom band") << QPoint(500, 7100) << Qt::Edges(Qt::BottomEdge);
    QTest::newRow("just outside the right band") << QPoint(11820, 500) << Qt::Edges();
}

void TestChrome::resizeEdgesForTheWindowSystem() {
    QFETCH(QPoint, press);
    const QRect window(3000, 1500, 11970, 7170);
    // The press alone decides the edges; no pointer position is needed.
    const DragGrab grab = grabFrame(window.topLeft() + press, window, QSize(150, 150));
    QTEST(resizeEdges(grab), "edges");
}

// Pixels here, not twips. The press is relative to the piece and the pointer to the window,
// because the pieces start at different places.
void TestChrome::dragOnTheWindow_data() {
    QTest::addColumn<QString>("piece");
    QTest::addColumn<QPoint>("pressAt"); // within the piece
    QTest::addColumn<QPoint>("pointer"); // within the window, at the move
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QRect>("result"); // relative to the window's place before

    QTest::newRow("top strip moves") << u"Image6"_s << QPoint(300, 10) << QPoint(330, 30)
                                     << QString() << QRect(30, 20, 798, 478);
    // The press at (5, 5) in the title text is (71, 11) in the window, so the text starts at (66,
    // 6), and the pointer at (76, 16) is a way of (5, 5).
    QTest::newRow("title text moves")
        << u"Label1"_s << QPoint(5, 5) << QPoint(76, 16) << QString() << QRect(5, 5, 798, 478);
    QTest::newRow("size grip resizes")
        << u"Image9"_s << QPoint(4, 4) << QPoint(900, 530) << QString() << QRect(0, 0, 900, 530);
    // The corner starts at 676, so the press is at 794 in the window, inside the 10 pixel band
    // that starts at 788. The band follows from the place in the window, not from the piece
    // pressed. The height stays at 478.
    QTest::newRow("right band of the corner")
        << u"Image3"_s << QPoint(118, 10) << QPoint(900, 300) << QString() << QRect(0, 0, 900, 478);
    QTest::newRow("maximised: nothing moves") << u"Image6"_s << QPoint(300, 10) << QPoint(330, 30)
                                              << u"maximize"_s << QRect(0, 0, 798, 478);
    QTest::newRow("full screen: nothing moves") << u"Image6"_s << QPoint(300, 10) << QPoint(330, 30)
                                                << u"fullscreenb"_s << QRect(0, 0, 798, 478);
    QTest::newRow("mini player: grip keeps the size")
        << u"Image9"_s << QPoint(4, 4) << QPoint(900, 530) << u"miniplayer"_s
        << QRect(0, 0, 798, 478);
    // The strip starts at 409, so the release comes 379 pixels above it and does not count as the
    // click that closes the window.
    QTest::newRow("bottom strip does not drag")
        << u"Image5"_s << QPoint(300, 10) << QPoint(330, 30) << QString() << QRect(0, 0, 798, 478);
}

void TestChrome::dragOnTheWindow() {
    QFETCH(QString, piece);
    QFETCH(QPoint, pressAt);
    QFETCH(QPoint, pointer);
    QFETCH(QString, mode);
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.setGeometry(100, 60, 798, 478);
    if (mode == u"maximize")
        main.maximize = u"true"_s;
    else if (mode == u"fullscreenb")
        main.fullscreenb = u"true"_s;
    else if (mode == u"miniplayer")
        main.miniplayer = u"true"_s;
    // Read back from the window after it is placed, so the expected rectangles are relative to
    // where it really is.
    const QPoint origin = main.pos();
    PictureBox* box = shown[piece];
    press(box, pressAt);
    // The move arrives at the pressed piece, in its coordinates.
    dragTo(box, box->mapFrom(&main, pointer));
    // The coordinates are worked out again because a resize has shifted the piece within the
    // window, and the earlier local point would now mean another place.
    release(box, box->mapFrom(&main, pointer));
    QFETCH(QRect, result);
    QCOMPARE(main.geometry(), result.translated(origin));
    // The drag ended with the release: a later move changes nothing.
    dragTo(box, box->mapFrom(&main, pointer + QPoint(50, 50)));
    // Without an end to the drag, the pointer 50 pixels further on would move or resize the window
    // again.
    QCOMPARE(main.geometry(), result.translated(origin));
}

void TestChrome::resizePressPutsThePointerOnTheEdge() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.setGeometry(100, 60, 798, 478);
    // Starts the pointer away from the expected place, so that the press has to be what moves it.
    QCursor::setPos(0, 0);
    press(shown[u"Image9"_s], {4, 4});
    // Onto the right edge, then onto the bottom edge at the place of the press.
    QCOMPARE(QCursor::pos(), QPoint(100 + 793, 60 + 478));
}

void TestChrome::pointerShapes() {
    ShownPlayer shown;
    QCOMPARE(shown[u"Image9"_s]->cursor().shape(), Qt::SizeFDiagCursor);
    for (const QString& piece : {u"Image1"_s, u"Image5"_s, u"Image6"_s, u"Image2"_s})
        QCOMPARE(shown[piece]->cursor().shape(), Qt::ArrowCursor);
}

// Supplies main() for this test program; the moc file follows because the test class is defined in
// this source file.
QTEST_MAIN(TestChrome)
#include "tst_chrome.moc"

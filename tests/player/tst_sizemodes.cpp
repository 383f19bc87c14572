/*
 * Drives the main window through its normal, maximised and mini player shapes and checks geometry,
 * flags, stacking and the script calls sent to the page. One table tests the placement arithmetic
 * alone, in twips; the other tests start a ShownPlayer, click the collapse button or run a bridge
 * command, and read the window back in pixels, at 15 twips to the pixel. A ShownPlayer begins with
 * an empty call log, so the expected calls are those the test itself caused. Qt Test pairs a slot
 * ending in _data with the slot of the same name and runs that once per row.
 */
#include "player/bridge/commandchannel.h"
#include "player/chrome/picturebox.h"
#include "player/mainwindow/frmMain.h"
#include "player/mainwindow/sizemodes.h"
#include "tests/support/playerfixture.h"
#include "tests/support/skinfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// A player on a screen of 12000 × 9000 twips (the offscreen screen, 800 × 600 pixels)
// whose page has loaded, at the normal size of 12600 × 7500 twips.
struct ShownPlayer {
    // The skin is written first so that its picture files are in place when the page completes.
    // The log is cleared last, so that calls made while loading are not counted by the tests.
    ShownPlayer() {
        test::addSkinWithPictures(player.folder, u"default"_s, Qt::darkGray);
        player.completePage();
        frmMain& main = player.main();
        main.ScreenWidth = u"12000"_s;
        main.ScreenHeight = u"9000"_s;
        main.playerwidth = 12600;
        main.playerheight = 7500;
        player.page().log.clear();
    }
    frmMain& main() { return player.main(); }
    // The word must name a command that findCommand knows, since its result is dereferenced at
    // once.
    void command(QStringView word) { findCommand(word)->run(main(), QString()); }
    // Calls of checkPlayerSize() are left out, so the tests neither require nor forbid them. The
    // other entries keep their order.
    QStringList calls() {
        QStringList calls;
        for (const QString& entry : player.page().log)
            if (entry != u"run checkPlayerSize()")
                calls.append(entry);
        return calls;
    }

    test::StartedPlayer player;
};

bool topmost(const QWidget& window) {
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

// Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole text is returned.
QString shownFile(const PictureBox* box) {
    return box->pictureFile().mid(box->pictureFile().lastIndexOf(u'/') + 1);
}

} // namespace

class TestSizeModes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void miniPlayerPlacement_data();
    void miniPlayerPlacement();
    void collapseOpensTheMiniPlayer_data();
    void collapseOpensTheMiniPlayer();
    void collapseClosesTheMiniPlayer();
    void collapseWithoutPlaymodeDoesNothing();
    void collapseWhileMaximisedRestoresFirst();
    void fullscreenTogglesTwice();
    void fullscreenInTheMiniPlayer();
    void resizeLeavesTheReducedShape();
    void resizeInTheNormalStateChangesNothing();
};

void TestSizeModes::miniPlayerPlacement_data() {
    QTest::addColumn<QString>("playmode");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRect>("window");

    // Rectangles are in twips and end 100 before the right edge: 19200 - 100 - 5100 = 14000. The
    // gap below is 535 here (14400 - 10650 - 3215) but 600 for the other two modes, as in 14400 -
    // 600 - 4100 = 9700.
    QTest::newRow("youtube180") << u"youtube180"_s << QSize(19200, 14400)
                                << QRect(14000, 10650, 5100, 3215);
    QTest::newRow("youtube240 in capitals")
        << u"YOUTUBE240"_s << QSize(19200, 14400) << QRect(14000, 9700, 5100, 4100);
    QTest::newRow("asx") << u"asx"_s << QSize(19200, 14400) << QRect(14300, 12300, 4800, 1500);
    QTest::newRow("asx, small screen")
        << u"asx"_s << QSize(12000, 9000) << QRect(7100, 6900, 4800, 1500);
    QTest::newRow("empty") << QString() << QSize(19200, 14400) << QRect();
    QTest::newRow("unknown") << u"flash"_s << QSize(19200, 14400) << QRect();
    // The blank is not trimmed, so this counts as an unknown mode.
    QTest::newRow("with a blank") << u"asx "_s << QSize(19200, 14400) << QRect();
}

void TestSizeModes::miniPlayerPlacement() {
    QFETCH(QString, playmode);
    QFETCH(QSize, screen);
    // A mode without a placement gives an empty optional, which becomes the null QRect of the last
    // three rows.
    QTEST(miniPlayerGeometry(playmode, screen).value_or(QRect()), "window");
}

void TestSizeModes::collapseOpensTheMiniPlayer_data() {
    QTest::addColumn<QString>("playmode");
    QTest::addColumn<QRect>("geometry");         // pixels
    QTest::addColumn<QList<int>>("buttonLefts"); // back, play, pause, forward; -1 hidden

    // The twip placement on the 12000 × 9000 screen, divided by 15 and rounded: left 6800 / 15 =
    // 453.3, top 5250 / 15 = 350, height 3215 / 15 = 214.3.
    QTest::newRow("youtube180") << u"youtube180"_s << QRect(453, 350, 340, 214)
                                << QList<int>{69, 94, 120, 146};
    // Here the top is 4300 / 15 = 286.7 and rounds up to 287, while the height 4100 / 15 = 273.3
    // rounds down.
    QTest::newRow("youtube240") << u"youtube240"_s << QRect(453, 287, 340, 273)
                                << QList<int>{69, 94, 120, 146};
    // With asx, back and forward stay hidden, and play and pause take the two leftmost places
    // instead of the second and third.
    QTest::newRow("asx") << u"asx"_s << QRect(473, 460, 320, 100) << QList<int>{-1, 69, 94, -1};
}

void TestSizeModes::collapseOpensTheMiniPlayer() {
    QFETCH(QString, playmode);
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.playmode = playmode;
    main.Picture5_Click();
    QTEST(main.geometry(), "geometry");
    QCOMPARE(main.miniplayer, u"true"_s);
    QCOMPARE(main.enlargelock, u"true"_s);
    QVERIFY(topmost(main));
    QVERIFY(main.isVisible());
    QVERIFY(main.Label1->isHidden());
    QList<int> lefts;
    for (const PictureBox* button : {main.Picture6, main.Picture7, main.Picture8, main.Picture9})
        lefts.append(button->isHidden() ? -1 : button->x());
    QTEST(lefts, "buttonLefts");
    QCOMPARE(shown.calls(), QStringList{u"run miniplayer()"_s});
}

void TestSizeModes::collapseClosesTheMiniPlayer() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.playmode = u"asx"_s;
    main.Picture5_Click();
    // Drops the call made by opening, so that the last comparison covers the closing alone.
    shown.player.page().log.clear();
    main.Picture5_Click();
    // 12600 × 7500 twips, each half rounded on its own: left 6000 - 6300, top 4500 - 3750.
    QCOMPARE(main.geometry(), QRect(-20, 50, 840, 500));
    QCOMPARE(main.miniplayer, u"false"_s);
    QCOMPARE(main.enlargelock, u"false"_s);
    QVERIFY(!topmost(main));
    QVERIFY(main.isVisible());
    QVERIFY(!main.Label1->isHidden());
    for (const PictureBox* button : {main.Picture6, main.Picture7, main.Picture8, main.Picture9})
        QVERIFY(button->isHidden());
    QCOMPARE(shown.calls(), (QStringList{u"run reducePlayer()"_s, u"run miniplayerClose()"_s}));
}

void TestSizeModes::collapseWithoutPlaymodeDoesNothing() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    const QRect before = main.geometry();
    main.Picture5_Click();
    QCOMPARE(main.geometry(), before);
    QCOMPARE(main.miniplayer, u"false"_s);
    QVERIFY(shown.calls().isEmpty());
}

void TestSizeModes::collapseWhileMaximisedRestoresFirst() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    // The mini player must come out at the same rectangle as from the normal state, with the
    // maximize flag cleared on the way.
    shown.command(u"fullscreen");
    main.playmode = u"youtube180"_s;
    main.Picture5_Click();
    QCOMPARE(main.maximize, u"false"_s);
    QCOMPARE(main.miniplayer, u"true"_s);
    QCOMPARE(main.geometry(), QRect(453, 350, 340, 214));
}

void TestSizeModes::fullscreenTogglesTwice() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    shown.command(u"fullscreen");
    // The full width of the screen, with 26 of its 600 pixels left free at the bottom.
    QCOMPARE(main.geometry(), QRect(0, 0, 800, 574));
    QCOMPARE(main.maximize, u"true"_s);
    QCOMPARE(shownFile(main.Picture4), u"restore.bmp"_s);
    shown.command(u"fullscreen");
    // Back to playerwidth × playerheight, centred. The left edge is negative because 840 pixels
    // are wider than the screen's 800.
    QCOMPARE(main.geometry(), QRect(-20, 50, 840, 500));
    QCOMPARE(main.maximize, u"false"_s);
    QCOMPARE(shownFile(main.Picture4), u"maximize.bmp"_s);
    QCOMPARE(shown.calls(), (QStringList{u"run enlargePlayer()"_s, u"run reducePlayer()"_s}));
    QVERIFY(main.isVisible());
}

// The command treats the mini player as not maximised and leaves its flags alone.
void TestSizeModes::fullscreenInTheMiniPlayer() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.playmode = u"asx"_s;
    main.Picture5_Click();
    shown.command(u"fullscreen");
    QCOMPARE(main.geometry(), QRect(0, 0, 800, 574));
    QCOMPARE(main.miniplayer, u"true"_s);
    QCOMPARE(main.enlargelock, u"true"_s);
}

void TestSizeModes::resizeLeavesTheReducedShape() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    main.playmode = u"youtube240"_s;
    main.Picture5_Click();
    shown.command(u"resize");
    // Same size, centred (6000 - 2550, 4500 - 2050 twips), unlocked, no longer on top.
    QCOMPARE(main.geometry(), QRect(230, 163, 340, 273));
    QCOMPARE(main.enlargelock, u"false"_s);
    // From here on the two flags disagree: enlargelock is cleared while miniplayer stays true.
    QCOMPARE(main.miniplayer, u"true"_s);
    QVERIFY(!topmost(main));
    // Two rounded rectangles that meet at 142 pixels, each with its own rounded corners.
    QVERIFY(main.mask().contains(QPoint(0, 71)));
    // This point lies in the cut-off corner of the lower rectangle, while the middle of the same
    // row is inside the mask.
    QVERIFY(!main.mask().contains(QPoint(0, 142)));
    QVERIFY(main.mask().contains(QPoint(170, 142)));
    QVERIFY(!main.mask().contains(QPoint(0, 0)));
    QVERIFY(!main.mask().contains(QPoint(0, 272)));
    QCOMPARE(shown.calls(), QStringList{u"run miniplayer()"_s});

    // Unlocked, the collapse button opens the mini player anew.
    main.Picture5_Click();
    // The click opened the mini player although miniplayer was still true, so it is enlargelock
    // that decides between opening and closing.
    QCOMPARE(main.enlargelock, u"true"_s);
    QCOMPARE(main.geometry(), QRect(453, 287, 340, 273));
}

void TestSizeModes::resizeInTheNormalStateChangesNothing() {
    ShownPlayer shown;
    frmMain& main = shown.main();
    // Shape and place are read before the command, so the test does not depend on the size the
    // start gave the window.
    const QRect before = main.geometry();
    const QRegion mask = main.mask();
    shown.command(u"resize");
    QCOMPARE(main.geometry(), before);
    QCOMPARE(main.mask(), mask);
    QCOMPARE(main.enlargelock, u"false"_s);
}

QTEST_MAIN(TestSizeModes)
#include "tst_sizemodes.moc"

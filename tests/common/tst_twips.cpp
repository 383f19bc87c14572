// Twips to pixels: positions, sizes and rectangles, at the common screen densities.

#include "common/twips.h"

#include <QTest>

using namespace lyravo;

class TestTwips : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rectangles_data();
    void rectangles();
    void sizesFollowTheRectangleRule();
};

void TestTwips::rectangles_data() {
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<double>("perPixelX");
    QTest::addColumn<double>("perPixelY");
    QTest::addColumn<QRect>("pixels");

    QTest::newRow("whole pixels at 96 dpi")
        << QRect(1005, 105, 825, 195) << 15.0 << 15.0 << QRect(67, 7, 55, 13);
    // 8310 / 15 is exactly 554, while 80 / 15 = 5.33 gives 5.
    QTest::newRow("thirds round down")
        << QRect(8310, 80, 330, 195) << 15.0 << 15.0 << QRect(554, 5, 22, 13);
    // 8680 / 15 = 578.67 gives 579, so plain truncation would fail here.
    QTest::newRow("two thirds round up")
        << QRect(8680, 80, 345, 195) << 15.0 << 15.0 << QRect(579, 5, 23, 13);
    QTest::newRow("negative position")
        << QRect(-360, 960, 4215, 1095) << 15.0 << 15.0 << QRect(-24, 64, 281, 73);
    // -3.5 becomes -4 and 3.5 becomes 4; rounding halves upwards would turn the first into -3.
    QTest::newRow("halves away from zero")
        << QRect(-7, 7, 15, 22) << 2.0 << 2.0 << QRect(-4, 4, 8, 11);
    // Width is rounded by itself, not taken from rounded edges: 82.5 gives 83, whereas the right
    // edge at 183 less the left at 101 would give 82.
    QTest::newRow("144 dpi") << QRect(1005, 105, 825, 195) << 10.0 << 10.0
                             << QRect(101, 11, 83, 20);
    QTest::newRow("axes apart") << QRect(1500, 1500, 3000, 3000) << 15.0 << 7.5
                                << QRect(100, 200, 200, 400);
    QTest::newRow("empty") << QRect(0, 0, 0, 0) << 15.0 << 15.0 << QRect(0, 0, 0, 0);
}

void TestTwips::rectangles() {
    QFETCH(QRect, twips);
    QFETCH(double, perPixelX);
    QFETCH(double, perPixelY);
    QFETCH(QRect, pixels);
    QCOMPARE(twipsToPixels(twips, TwipsPerPixel{perPixelX, perPixelY}), pixels);
}

void TestTwips::sizesFollowTheRectangleRule() {
    const TwipsPerPixel perPixel{15.0, 10.0};
    const QRect twips(120, 360, 8895, 4515);
    // The height, 4515 / 10 = 451.5, is a half, so both overloads must round it to 452.
    QCOMPARE(twipsToPixels(twips.size(), perPixel), twipsToPixels(twips, perPixel).size());
    // A default TwipsPerPixel divides by 15 on both axes: 9165 / 15 = 611 and 5010 / 15 = 334.
    QCOMPARE(twipsToPixels(QSize(9165, 5010), TwipsPerPixel{}), QSize(611, 334));
}

QTEST_GUILESS_MAIN(TestTwips)
#include "tst_twips.moc"

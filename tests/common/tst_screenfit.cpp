// Pictures read for the screen's device pixel ratio, and text fitted into a fixed place.

#include "common/scaledpicture.h"
#include "common/textfit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// A picture of one colour; the colour tells which file was read.
void writePicture(const QString& path, QSize size, QColor colour) {
    // BMP stores the pixels without loss, so the colour can later be compared exactly. A failing
    // QVERIFY leaves only this helper; the calling test is marked as failed but runs on.
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QVERIFY(picture.save(path, "BMP"));
}

} // namespace

// The picture tests go from the naming of the scaled files, through the choice among files made
// for the test, to the pictures that are shipped. The text tests check fitText by itself and then
// setFittedText on a label used twice.
class TestScreenFit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void scaledFileNames_data();
    void scaledFileNames();
    void picksThePictureForTheRatio_data();
    void picksThePictureForTheRatio();
    void shippedPicturesComeAtEveryScale_data();
    void shippedPicturesComeAtEveryScale();
    void textIsSetSmallerBeforeItIsElided_data();
    void textIsSetSmallerBeforeItIsElided();
    void labelKeepsItsDesignFontForEachText();
};

void TestScreenFit::scaledFileNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("scaled");
    QTest::newRow("2x") << u"/skins/blue/close.bmp"_s << 2.0 << u"/skins/blue/close@2x.bmp"_s;
    QTest::newRow("1.5x") << u":/encoder/encode.png"_s << 1.5 << u":/encoder/encode@1.5x.png"_s;
    QTest::newRow("1x is the file itself") << u"/a/b.jpg"_s << 1.0 << u"/a/b.jpg"_s;
    QTest::newRow("dot in a folder name") << u"/my.skins/close"_s << 2.0 << u"/my.skins/close@2x"_s;
}

void TestScreenFit::scaledFileNames() {
    QFETCH(QString, path);
    QFETCH(double, scale);
    QFETCH(QString, scaled);
    QCOMPARE(scaledPictureFile(path, scale), scaled);
}

void TestScreenFit::picksThePictureForTheRatio_data() {
    QTest::addColumn<QStringList>("files"); // besides close.bmp: "2", "1.5", "2:wrong" (size)
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<qreal>("shownScale"); // 0: nothing shown
    QTest::newRow("1x screen") << QStringList{u"1.5"_s, u"2"_s} << 1.0 << 1.0;
    QTest::newRow("2x screen") << QStringList{u"1.5"_s, u"2"_s} << 2.0 << 2.0;
    QTest::newRow("1.5x screen") << QStringList{u"1.5"_s, u"2"_s} << 1.5 << 1.5;
    // With no exact match the next larger picture is taken, as it holds more detail than the
    // screen needs; only past the largest, as in the next row, does a smaller one have to do.
    QTest::newRow("1.25x takes the next larger") << QStringList{u"1.5"_s, u"2"_s} << 1.25 << 1.5;
    QTest::newRow("3x takes the largest") << QStringList{u"1.5"_s, u"2"_s} << 3.0 << 2.0;
    QTest::newRow("1.5x without its file takes 2x") << QStringList{u"2"_s} << 1.5 << 2.0;
    QTest::newRow("a downloaded skin's 1x alone") << QStringList{} << 2.0 << 1.0;
    // At 2x the picture should be 46 by 26 but is 40 by 40, so the choice falls back to 1.5x.
    QTest::newRow("a variant of another size is passed over")
        << QStringList{u"1.5"_s, u"2:wrong"_s} << 2.0 << 1.5;
    // The 1x picture gives the size the others are measured by; without it even a present 2x file
    // is not shown.
    QTest::newRow("no 1x picture, nothing shown") << QStringList{u"none"_s, u"2"_s} << 2.0 << 0.0;
}

void TestScreenFit::picksThePictureForTheRatio() {
    QFETCH(QStringList, files);
    QFETCH(qreal, ratio);
    QFETCH(qreal, shownScale);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"close.bmp"_s);
    // Odd sizes bring rounding into the test: at 1.5x they give 34.5 by 19.5, written as 35 by 20.
    // Divided by 1.5 again that is about 23.3 by 13.3, which toSize() rounds back to 23 by 13.
    const QSize base(23, 13);
    if (!files.contains(u"none"_s))
        writePicture(path, base, Qt::red);
    for (const QString& file : files) {
        if (file == u"none")
            continue;
        const double scale = file.section(u':', 0, 0).toDouble();
        const QSize size = file.endsWith(u":wrong"_s)
                               ? QSize(40, 40)
                               : QSize(qCeil(base.width() * scale), qCeil(base.height() * scale));
        // The scale serves as the hue, 150 for 1.5x and 200 for 2x, while the 1x file is red. One
        // pixel thus tells which file was read.
        writePicture(scaledPictureFile(path, scale), size,
                     QColor::fromHsv(int(scale * 100), 255, 255));
    }
    const QImage shown = readPictureForRatio(path, ratio);
    if (shownScale == 0) {
        QVERIFY(shown.isNull());
        return;
    }
    QCOMPARE(shown.devicePixelRatio(), shownScale);
    QCOMPARE(shown.deviceIndependentSize().toSize(), base);
    const QColor expected =
        shownScale == 1.0 ? QColor(Qt::red) : QColor::fromHsv(int(shownScale * 100), 255, 255);
    // QColor's own comparison also looks at the colour model, and fromHsv gives another model than
    // a pixel does, so the RGB values are compared.
    QCOMPARE(shown.pixelColor(0, 0).rgb(), expected.rgb());
}

void TestScreenFit::shippedPicturesComeAtEveryScale_data() {
    QTest::addColumn<QString>("picture"); // the 1× file
    const QString skins = QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR) + u"/skins/"_s;
    for (const QString& skin : {u"default"_s, u"blue"_s})
        for (const QString& file : {u"close.bmp"_s, u"playhi.bmp"_s, u"frametopleft.jpg"_s,
                                    u"framemiddlebottom.jpg"_s, u"frameright.jpg"_s})
            QTest::newRow(qPrintable(skin + u'/' + file)) << skins + skin + u'/' + file;
    // These two come from the program's resources, while the skins above are files in the staged
    // program folder.
    for (const QString& name : {u"chatbackground"_s, u"close"_s})
        QTest::newRow(qPrintable(u"companions/"_s + name)) << u":/companions/"_s + name + u".png"_s;
}

// The build renders the same scales the windows ask for, each the size of its 1× picture at
// that scale, so none is passed over as another picture.
void TestScreenFit::shippedPicturesComeAtEveryScale() {
    QFETCH(QString, picture);
    const QImage base(picture);
    QVERIFY(!base.isNull());
    for (const double scale : kPictureScales) {
        const QImage shown = readPictureForRatio(picture, scale);
        // A missing or wrongly sized variant would be replaced by another scale, which shows here
        // as a different ratio.
        QCOMPARE(shown.devicePixelRatio(), scale);
        QCOMPARE(shown.deviceIndependentSize().toSize(), base.size());
    }
}

void TestScreenFit::textIsSetSmallerBeforeItIsElided_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("widthShare"); // of the text's width in its own font
    QTest::addColumn<bool>("smaller");
    QTest::addColumn<bool>("elided");
    QTest::newRow("fits as it is") << u"MP3 Audio File(s)"_s << 1.2 << false << false;
    QTest::newRow("a little too wide: smaller") << u"MP3 Audio File(s)"_s << 0.9 << true << false;
    // To fit by size alone the 12 pixel font would have to shrink to about 4.8 pixels, which is
    // below the smallest share allowed, so the text is cut too.
    QTest::newRow("far too wide: smallest, elided")
        << u"Don't have a Lyravo Account? Click here to register!"_s << 0.4 << true << true;
}

void TestScreenFit::textIsSetSmallerBeforeItIsElided() {
    QFETCH(QString, text);
    QFETCH(double, widthShare);
    QFETCH(bool, smaller);
    QFETCH(bool, elided);
    QFont font(u"Arial"_s);
    font.setPixelSize(12);
    // The place is measured from the text in the font at hand, so the rows hold even where Arial
    // is replaced by another font.
    const qreal width = QFontMetricsF(font).horizontalAdvance(text) * widthShare;
    const QSizeF place(width, 17);
    const FittedText fitted = fitText(text, font, place);
    QCOMPARE(QFontInfo(fitted.font).pixelSize() < 12, smaller);
    // The smallest size need not be a whole number of pixels; the one pixel taken off leaves room
    // for rounding.
    QVERIFY(QFontInfo(fitted.font).pixelSize() >= 12 * kSmallestTextShare - 1);
    QCOMPARE(fitted.text != text, elided);
    // Whatever was done to the text, it has to fit in the end.
    QVERIFY(QFontMetricsF(fitted.font).horizontalAdvance(fitted.text) <= width);
}

// A label fitted once keeps its design font: a later, shorter text is not left small.
void TestScreenFit::labelKeepsItsDesignFontForEachText() {
    QLabel label;
    QFont font(u"Arial"_s);
    font.setPixelSize(12);
    label.setFont(font);
    label.setGeometry(0, 0, 60, 17);
    setFittedText(label, u"A text far longer than the place it has"_s);
    QVERIFY(label.font().pixelSize() < 12);
    QVERIFY(!label.toolTip().isEmpty()); // the whole text, where it was elided
    // The second fit has to start from the 12 pixels of the design and not from the size the first
    // one left. It also has to clear the tooltip, which would otherwise show the earlier text.
    setFittedText(label, u"Short"_s);
    QCOMPARE(label.font().pixelSize(), 12);
    QCOMPARE(label.text(), u"Short"_s);
    QVERIFY(label.toolTip().isEmpty());
    // The label lies at 0, 0, so its geometry and its own coordinates agree and the two rectangles
    // can be compared directly.
    QVERIFY(label.geometry().contains(shownTextRect(label)));
}

// A QLabel needs a QApplication, which this macro creates, unlike the GUI-less one.
QTEST_MAIN(TestScreenFit)

#include "tst_screenfit.moc"

// The chrome's built-in pictures (":/chrome/...") and the staged skin folders: every picture
// is there at the size the window is laid out for, the pieces join where the window puts
// them side by side, and the two skins look different.

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// One expected picture: a bare file name, appended to ":/chrome/" for the built-in copy or to a
// skin folder for the staged one, and its exact size in pixels.
struct SkinPicture {
    QString file;
    QSize size;
};

// The lambda fills the list on the first call and later calls return the same object. It holds 35
// pictures: 8 frame pieces, 8 buttons in 3 states and the close button in 3. The built-in and the
// staged checks both walk it, so a picture added here is demanded in the resources and in both
// skins.
const QList<SkinPicture>& skinPictures() {
    static const QList<SkinPicture> list = [] {
        const QSize corner(121, 73);
        QList<SkinPicture> pictures = {
            {u"frametopleft.jpg"_s, corner},         {u"framemiddletop.jpg"_s, {533, 73}},
            {u"frametopright.jpg"_s, corner},        {u"frameleft.jpg"_s, {55, 357}},
            {u"frameright.jpg"_s, {55, 357}},        {u"framebottomleft.jpg"_s, corner},
            {u"framemiddlebottom.jpg"_s, {533, 68}}, {u"framebottomright.jpg"_s, corner},
        };
        // The empty state adds nothing to the name: "back" gives back.bmp, backhi.bmp and
        // backdown.bmp.
        for (const QString& name : {u"back"_s, u"play"_s, u"pause"_s, u"forward"_s, u"collapse"_s,
                                    u"minimize"_s, u"maximize"_s, u"restore"_s})
            for (const QString& state : {QString(), u"hi"_s, u"down"_s})
                pictures.append({name + state + u".bmp"_s, {22, 13}});
        // The close button is one pixel wider than the others, 23 instead of 22, hence its own
        // loop.
        for (const QString& state : {QString(), u"hi"_s, u"down"_s})
            pictures.append({u"close"_s + state + u".bmp"_s, {23, 13}});
        return pictures;
    }();
    return list;
}

// The macro has to expand to a plain string literal, because QStringLiteral accepts nothing else;
// the folder is therefore fixed when the test is built.
QString stagedSkin(const QString& name) {
    return QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR) + u"/skins/"_s + name;
}

// The largest of the three channel differences, not their sum; alpha is left out. Colours (10, 20,
// 30) and (14, 5, 30) differ by 4, 15 and 0, which gives 15.
int channelDistance(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Loops over the size of the first image, so the second must be at least as large. A distance of
// 24 still counts as alike, 25 as different.
int visiblyDifferentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += channelDistance(a.pixel(x, y), b.pixel(x, y)) > 24 ? 1 : 0;
    return count;
}

// Averages each channel over the area, which must lie inside the image and must not be empty: the
// sums are divided by its pixel count.
QColor meanColour(const QImage& image, const QRect& area) {
    double red = 0, green = 0, blue = 0;
    // QRect's bottom() and right() name the last line inside the area, hence <=. An area of height
    // 357 starting at 0 ends at 356.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
        }
    // The sums run from 0 to 255 for each pixel while fromRgbF expects 0 to 1, hence the division
    // by the pixel count and then by 255.
    const double count = static_cast<double>(area.width()) * area.height();
    return QColor::fromRgbF(static_cast<float>(red / count / 255),
                            static_cast<float>(green / count / 255),
                            static_cast<float>(blue / count / 255));
}

// Largest channel difference between two equally sized areas, pixel by pixel.
int largestDifference(const QImage& a, const QRect& areaA, const QImage& b, const QRect& areaB) {
    // Only the position of the second area is used; the width and height walked are those of the
    // first, so a caller must pass equal sizes. An empty first area would yield 0 and pass as
    // identical.
    int largest = 0;
    for (int dy = 0; dy < areaA.height(); ++dy)
        for (int dx = 0; dx < areaA.width(); ++dx)
            largest = std::max(largest, channelDistance(a.pixel(areaA.x() + dx, areaA.y() + dy),
                                                        b.pixel(areaB.x() + dx, areaB.y() + dy)));
    return largest;
}

// JPEG rounding and ringing; a line of the design one pixel off differs by far more.
constexpr int kJoinTolerance = 12;

} // namespace

class TestChromePictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtInPictureLoadsAtItsSize_data();
    void builtInPictureLoadsAtItsSize();
    void buttonStatesLookDifferent_data();
    void buttonStatesLookDifferent();
    void stagedSkinIsComplete_data();
    void stagedSkinIsComplete();
    void piecesJoinWhereTheWindowPutsThem_data();
    void piecesJoinWhereTheWindowPutsThem();
    void stretchedPiecesArePlainAlongTheStretch_data();
    void stretchedPiecesArePlainAlongTheStretch();
    void skinsLookDifferent_data();
    void skinsLookDifferent();
};

// One row for each picture, tagged with its file name, so a failure names the picture and the
// remaining ones are still tested.
void TestChromePictures::builtInPictureLoadsAtItsSize_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    for (const SkinPicture& picture : skinPictures())
        QTest::newRow(qPrintable(picture.file)) << picture.file << picture.size;
}

void TestChromePictures::builtInPictureLoadsAtItsSize() {
    QFETCH(QString, file);
    QFETCH(QSize, size);
    // No Q_INIT_RESOURCE here: linking the player library must be enough.
    const QImage image(u":/chrome/"_s + file);
    QVERIFY2(!image.isNull(), qPrintable(file));
    QCOMPARE(image.size(), size);
    // A template that failed to draw gives one flat colour.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    // Both loop conditions look at the flag, so the scan ends at the first pixel more than 8 away
    // from the top-left one. The small margin keeps compression noise on a flat area from passing
    // as a drawing.
    bool varied = false;
    for (int y = 0; y < rgb.height() && !varied; ++y)
        for (int x = 0; x < rgb.width() && !varied; ++x)
            varied = channelDistance(rgb.pixel(x, y), first) > 8;
    QVERIFY2(varied, "the picture is one flat colour");
}

void TestChromePictures::buttonStatesLookDifferent_data() {
    QTest::addColumn<QString>("name");
    for (const char* name : {"back", "play", "pause", "forward", "collapse", "minimize", "maximize",
                             "restore", "close"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestChromePictures::buttonStatesLookDifferent() {
    QFETCH(QString, name);
    const QImage normal(u":/chrome/"_s + name + u".bmp"_s);
    const QImage hover(u":/chrome/"_s + name + u"hi.bmp"_s);
    const QImage pressed(u":/chrome/"_s + name + u"down.bmp"_s);
    QVERIFY(!normal.isNull() && !hover.isNull() && !pressed.isNull());
    // A face lit or pressed changes most of the button, not a stray pixel.
    const int someOfTheButton = normal.width() * normal.height() / 4;
    QCOMPARE_GT(visiblyDifferentPixels(normal, hover), someOfTheButton);
    QCOMPARE_GT(visiblyDifferentPixels(normal, pressed), someOfTheButton);
    // Hover and pressed could each differ from normal and still be the same picture, so this pair
    // is compared as well.
    QCOMPARE_GT(visiblyDifferentPixels(hover, pressed), someOfTheButton);
}

void TestChromePictures::stagedSkinIsComplete_data() {
    QTest::addColumn<QString>("skin");
    QTest::newRow("default") << u"default"_s;
    QTest::newRow("blue") << u"blue"_s;
}

// Checks a whole skin in one row. A failed check returns from the function, so the first bad
// picture hides those after it in the list.
void TestChromePictures::stagedSkinIsComplete() {
    QFETCH(QString, skin);
    const QString folder = stagedSkin(skin);
    QVERIFY2(QFileInfo(folder + u"/settings.ini"_s).isFile(), qPrintable(folder));
    QVERIFY(QFileInfo(folder + u"/language.ini"_s).isFile());
    for (const SkinPicture& picture : skinPictures()) {
        const QString path = folder + u'/' + picture.file;
        // A reader instead of QImage's own file constructor, because it can say in the failure
        // message why loading failed.
        QImageReader reader(path);
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(path + u": "_s + reader.errorString()));
        QCOMPARE(image.size(), picture.size);
        const bool jpeg = picture.file.endsWith(u".jpg"_s);
        // The format is detected from the file's content, so a bitmap merely renamed to .jpg loads
        // but fails here.
        QCOMPARE(QImageReader::imageFormat(path), jpeg ? QByteArray("jpeg") : QByteArray("bmp"));
        if (!jpeg) {
            // Other skin tools read 24-bit bitmaps: bits per pixel sit at offset 28.
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Thirty bytes reach just past the 16-bit field at offsets 28 and 29. It is
            // little-endian, so 24 is stored as 24 followed by 0; the casts to uchar keep a byte
            // above 127 from turning negative.
            const QByteArray header = file.read(30);
            QCOMPARE(header.size(), 30);
            QCOMPARE(static_cast<int>(static_cast<uchar>(header[28])), 24);
            QCOMPARE(static_cast<int>(static_cast<uchar>(header[29])), 0);
        }
    }
}

void TestChromePictures::piecesJoinWhereTheWindowPutsThem_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("fileA");
    QTest::addColumn<QRect>("areaA");
    QTest::addColumn<QString>("fileB");
    QTest::addColumn<QRect>("areaB");

    // The window shows a 23-pixel band on top, 5 pixels on the left and 7 on the right and
    // at the bottom; the buttons sit 5 pixels down, back at x 69, forward at 146 (over the
    // strip), close 30 pixels from the right. Strips and edges are plain, so any of their
    // lines stands for the one beside the corner.
    struct Join {
        const char* what;
        const char* fileA;
        QRect areaA;
        const char* fileB;
        QRect areaB;
    };
    // Positions count from 0. The last column of a 121-wide corner is 120, and its right 7 columns
    // start at 114, as those of a 55-wide edge start at 48. The bottom 7 rows start at 66 in a
    // 73-high corner and at 61 in the 68-high strip. 266 and 178 are the middle lines of 533 and
    // 357. Close, 30 from the right and 23 wide, ends 7 short of the edge, so its column 22 meets
    // corner column 114.
    const Join joins[] = {
        {"top-left corner, top strip",
         "frametopleft.jpg",
         {120, 0, 1, 23},
         "framemiddletop.jpg",
         {266, 0, 1, 23}},
        {"top strip, top-right corner",
         "frametopright.jpg",
         {0, 0, 1, 23},
         "framemiddletop.jpg",
         {266, 0, 1, 23}},
        {"top-left corner, left edge",
         "frametopleft.jpg",
         {0, 72, 5, 1},
         "frameleft.jpg",
         {0, 178, 5, 1}},
        {"top-right corner, right edge",
         "frametopright.jpg",
         {114, 72, 7, 1},
         "frameright.jpg",
         {48, 178, 7, 1}},
        {"left edge, bottom-left corner",
         "framebottomleft.jpg",
         {0, 0, 5, 1},
         "frameleft.jpg",
         {0, 178, 5, 1}},
        {"right edge, bottom-right corner",
         "framebottomright.jpg",
         {114, 0, 7, 1},
         "frameright.jpg",
         {48, 178, 7, 1}},
        {"bottom-left corner, bottom strip",
         "framebottomleft.jpg",
         {120, 66, 1, 7},
         "framemiddlebottom.jpg",
         {266, 61, 1, 7}},
        {"bottom strip, bottom-right corner",
         "framebottomright.jpg",
         {0, 66, 1, 7},
         "framemiddlebottom.jpg",
         {266, 61, 1, 7}},
        {"back button on the top-left corner",
         "back.bmp",
         {0, 0, 1, 13},
         "frametopleft.jpg",
         {69, 5, 1, 13}},
        {"forward button on the top strip",
         "forward.bmp",
         {21, 0, 1, 13},
         "framemiddletop.jpg",
         {266, 5, 1, 13}},
        {"close button on the top-right corner",
         "close.bmp",
         {22, 0, 1, 13},
         "frametopright.jpg",
         {114, 5, 1, 13}},
    };
    // Both skins go through all 11 joins, 22 rows in total; the skin in the tag keeps the row
    // names unique.
    for (const char* skin : {"default", "blue"})
        for (const Join& join : joins)
            QTest::addRow("%s: %s", skin, join.what)
                << QString::fromLatin1(skin) << QString::fromLatin1(join.fileA) << join.areaA
                << QString::fromLatin1(join.fileB) << join.areaB;
}

void TestChromePictures::piecesJoinWhereTheWindowPutsThem() {
    QFETCH(QString, skin);
    QFETCH(QString, fileA);
    QFETCH(QRect, areaA);
    QFETCH(QString, fileB);
    QFETCH(QRect, areaB);
    const QImage a(stagedSkin(skin) + u'/' + fileA);
    const QImage b(stagedSkin(skin) + u'/' + fileB);
    QVERIFY(!a.isNull() && !b.isNull());
    QCOMPARE_LE(largestDifference(a, areaA, b, areaB), kJoinTolerance);
}

void TestChromePictures::stretchedPiecesArePlainAlongTheStretch_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("across"); // stretched across: every column alike, else every row
    for (const char* skin : {"default", "blue"}) {
        const QString name = QString::fromLatin1(skin);
        QTest::addRow("%s: top strip", skin) << name << u"framemiddletop.jpg"_s << true;
        QTest::addRow("%s: bottom strip", skin) << name << u"framemiddlebottom.jpg"_s << true;
        QTest::addRow("%s: left edge", skin) << name << u"frameleft.jpg"_s << false;
        QTest::addRow("%s: right edge", skin) << name << u"frameright.jpg"_s << false;
    }
}

void TestChromePictures::stretchedPiecesArePlainAlongTheStretch() {
    QFETCH(QString, skin);
    QFETCH(QString, file);
    QFETCH(bool, across);
    const QImage image(stagedSkin(skin) + u'/' + file);
    QVERIFY(!image.isNull());
    // The reference line: the first column, one pixel wide, for a strip, or the first row, one
    // pixel high, for an edge.
    const QRect first = across ? QRect(0, 0, 1, image.height()) : QRect(0, 0, image.width(), 1);
    const int lines = across ? image.width() : image.height();
    for (int line = 1; line < lines; ++line) {
        const QRect other = across ? first.translated(line, 0) : first.translated(0, line);
        const int difference = largestDifference(image, first, image, other);
        QVERIFY2(difference <= kJoinTolerance,
                 qPrintable(u"line %1 differs by %2"_s.arg(line).arg(difference)));
    }
}

// The areas are limited to what the window shows, such as 23 of the strip's 73 rows, so a
// difference in a hidden part cannot make the skins pass.
void TestChromePictures::skinsLookDifferent_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("visible");
    QTest::newRow("title band") << u"framemiddletop.jpg"_s << QRect(0, 0, 533, 23);
    QTest::newRow("left border") << u"frameleft.jpg"_s << QRect(0, 0, 5, 357);
    QTest::newRow("play button lit") << u"playhi.bmp"_s << QRect(0, 0, 22, 13);
}

void TestChromePictures::skinsLookDifferent() {
    QFETCH(QString, file);
    QFETCH(QRect, visible);
    const QImage dark(stagedSkin(u"default"_s) + u'/' + file);
    const QImage blue(stagedSkin(u"blue"_s) + u'/' + file);
    QVERIFY(!dark.isNull() && !blue.isNull());
    const QColor a = meanColour(dark, visible);
    const QColor b = meanColour(blue, visible);
    // Here the three channel differences are added up. Means 13 apart in each channel give 39 and
    // fail; 14 apart give 42 and pass.
    const int distance = std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                         std::abs(a.blue() - b.blue());
    QCOMPARE_GT(distance, 40);
}

// Runs with a QCoreApplication only, so no display is needed. That holds as long as the tests stay
// with QImage; QPixmap would need a GUI application.
QTEST_GUILESS_MAIN(TestChromePictures)
#include "tst_chromepictures.moc"

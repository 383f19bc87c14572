// The encoder's window as it shows at 1×, 1.5× and 2× (one process per scale, with
// QT_SCALE_FACTOR): every text within its place and clear of its neighbours', and the
// pictures drawn for the scale. The window's pictures are kept beside the test
// (screens/encoder@<scale>x.png) for a look by eye.

#include "common/textfit.h"
#include "encoder/Form1.h"
#include "encoder/picturebutton.h"
#include "tests/encoder/encoderfixture.h"
#include "tests/support/screenscales.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;
using namespace lyravo::encoder;
using namespace lyravo::test;

namespace {

QString screensFolder() {
    const QString screens = QCoreApplication::applicationDirPath() + u"/screens"_s;
    QDir().mkpath(screens);
    return screens;
}

// The window's labels that show a text now.
QList<QLabel*> shownTexts(Form1& window) {
    QList<QLabel*> texts;
    for (QLabel* label : window.findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (!label->isHidden() && !label->text().trimmed().isEmpty())
            texts.append(label);
    return texts;
}

using SetUp = void (*)(EncoderWindow&);

} // namespace

Q_DECLARE_METATYPE(SetUp)

class TestEncoderScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void textsFitTheirPlaces_data();
    void textsFitTheirPlaces();
    void picturesAreDrawnForTheScale_data();
    void picturesAreDrawnForTheScale();
};

void TestEncoderScreens::initTestCase() {
    QCOMPARE(qGuiApp->devicePixelRatio(), scaleRunName().toDouble());
}

void TestEncoderScreens::textsFitTheirPlaces_data() {
    QTest::addColumn<SetUp>("setUp");
    QTest::addColumn<QStringList>("texts"); // that read whole, not shortened
    const QStringList labels{u"Lyravo - MP3 to FLV Encoder"_s, u"JPG, PNG, BMP Image File"_s,
                             u"MP3 Audio File(s)"_s, u"Set Output Folder"_s};
    QTest::newRow("after load") << SetUp([](EncoderWindow&) {})
                                << labels + QStringList{u"Please browse for image/MP3 file(s)"_s};
    QTest::newRow("after a run") << SetUp([](EncoderWindow& w) {
        Q_EMIT w.window.run().toolFinished();
        Q_EMIT w.window.run().progress(0, 3);
    }) << labels + QStringList{u"MP3 to FLV Conversion Complete!"_s};
}

// Each text lies within its label's box and no two texts overlap, whatever the desktop's
// font: the design's places were made for narrower ones.
void TestEncoderScreens::textsFitTheirPlaces() {
    QFETCH(SetUp, setUp);
    QFETCH(QStringList, texts);
    EncoderWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    setUp(w);
    const QList<QLabel*> labels = shownTexts(w.window);
    QStringList shown;
    for (QLabel* label : labels) {
        const QRect text = shownTextRect(*label);
        shown.append(label->text());
        QVERIFY2(label->geometry().contains(text),
                 qPrintable(label->text() + u" runs out of its place"_s));
        for (QLabel* other : labels)
            QVERIFY2(other == label || !text.intersects(shownTextRect(*other)),
                     qPrintable(label->text() + u" runs into "_s + other->text()));
        // Nor under the boxes, the bar and the picture buttons beside it.
        for (QWidget* control : w.window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!control->isVisible() || qobject_cast<QLabel*>(control) ||
                         !control->geometry().intersects(text),
                     qPrintable(label->text() + u" runs under a "_s +
                                QString::fromLatin1(control->metaObject()->className())));
    }
    for (const QString& text : texts)
        QVERIFY2(shown.contains(text), qPrintable(text + u" does not read whole"_s));
    w.window.grab().save(screensFolder() + u"/encoder@"_s + scaleRunName() + u"x.png"_s);
}

void TestEncoderScreens::picturesAreDrawnForTheScale_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QRect>("place"); // in the window
    QTest::newRow("encode button") << u"encode"_s << QRect(136, 120, 109, 28);
    QTest::newRow("close button") << u"close"_s << QRect(456, 5, 23, 13);
    QTest::newRow("background") << u"background"_s << QRect(0, 0, 487, 182);
}

// The window draws each picture as rendered for the screen's scale, not the 1× one blown up.
void TestEncoderScreens::picturesAreDrawnForTheScale() {
    QFETCH(QString, picture);
    QFETCH(QRect, place);
    EncoderWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    const qreal ratio = w.window.devicePixelRatioF();
    const QImage shown = w.window.grab().toImage();
    QCOMPARE(shown.size(), (QSizeF(w.window.size()) * ratio).toSize());
    const QPoint at = (QPointF(place.topLeft()) * ratio).toPoint();
    // The background is compared at its badge, where no control lies over it.
    const QRect area =
        picture == u"background" ? QRect(8, 3, 50, 14) : QRect(QPoint(), place.size());
    const Sharpness sharpness =
        compareWithPicture(shown, at, u":/encoder/"_s + picture + u".png"_s, ratio, area);
    qInfo("%s at %.1fx: %.1f from the picture drawn for the scale, %.1f from the 1x one blown up",
          qPrintable(picture), ratio, sharpness.sharp, sharpness.blownUp);
    QVERIFY(sharpness.sharp < 6.0);
    if (ratio > 1.0)
        QVERIFY2(sharpness.sharp * 2 < sharpness.blownUp, "not a 1x picture blown up");
}

int main(int argc, char* argv[]) {
    const int everyScale = runAtEveryScale(argc, argv);
    if (everyScale >= 0)
        return everyScale;
    QApplication app(argc, argv);
    TestEncoderScreens test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_encoder_screens.moc"

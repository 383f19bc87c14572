// The player on a real X display (Xvfb), once per shipped skin and once per screen scale (1×,
// 1.5× and 2×, each run a process of its own with QT_SCALE_FACTOR): the screenshot shows
// that skin's frame around the reference page, its pictures drawn for the scale, and a
// caption strip that reads cleanly. The screenshots are kept beside the test
// (screens/<skin>@<scale>x.png, screens/caption@<scale>x.png) for a look by eye.

#include "common/scaledpicture.h"
#include "common/textfit.h"
#include "platform/realplatform.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/mainwindow/mainframe.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/Cache.h"
#include "player/windows/Console.h"
#include "player/windows/Dialog.h"
#include "player/windows/Form10.h"
#include "player/windows/Form2.h"
#include "player/windows/Form4.h"
#include "player/windows/Form5.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/Form9.h"
#include "player/windows/companions.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/screenscales.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// JPEG pieces are compared loosely.
constexpr int kTolerance = 24;

bool near(QColor shown, QColor expected) {
    return std::abs(shown.red() - expected.red()) <= kTolerance &&
           std::abs(shown.green() - expected.green()) <= kTolerance &&
           std::abs(shown.blue() - expected.blue()) <= kTolerance;
}

// The files of a folder; with `oneTimesOnly`, the skin as a downloaded one comes: without the
// pictures drawn for other scales.
void copyFolder(const QString& from, const QString& to, bool oneTimesOnly = false) {
    QDir().mkpath(to);
    QDirIterator files(from, QDir::Files);
    while (files.hasNext()) {
        const QString file = files.next();
        if (oneTimesOnly && QFileInfo(file).fileName().contains(u'@'))
            continue;
        QFile::copy(file, to + u'/' + QFileInfo(file).fileName());
    }
}

QColor pictureColour(const QString& skinFolder, const QString& file, QPoint at) {
    return QImage(skinFolder + u'/' + file).pixelColor(at);
}

QString stagedSkin(const QString& skin) {
    return QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR) + u"/skins/" + skin;
}

QString screensFolder() {
    const QString screens = QCoreApplication::applicationDirPath() + u"/screens"_s;
    QDir().mkpath(screens);
    return screens;
}

// The whole screen in device pixels.
QImage grabScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// A control's place on the screen in device pixels.
QRect deviceRect(const QWidget& control) {
    const qreal ratio = control.devicePixelRatioF();
    const QPointF topLeft = QPointF(control.mapToGlobal(QPoint(0, 0))) * ratio;
    const QSizeF size = QSizeF(control.size()) * ratio;
    return QRectF(topLeft, size).toRect();
}

// Lets the window repaint and the X server take the result.
void settle() {
    QTest::qWait(300);
}

// The names in the window's _NET_WM_STATE.
QStringList windowStates(const QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const QByteArray stateName("_NET_WM_STATE");
    xcb_intern_atom_reply_t* state = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, stateName.size(), stateName.constData()),
        nullptr);
    xcb_get_property_reply_t* property = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, static_cast<xcb_window_t>(window.winId()), state->atom,
                         XCB_ATOM_ATOM, 0, 1024),
        nullptr);
    QStringList names;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(property));
    for (int i = 0; i < xcb_get_property_value_length(property) / 4; ++i) {
        xcb_get_atom_name_reply_t* name =
            xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atoms[i]), nullptr);
        names.append(
            QString::fromLatin1(xcb_get_atom_name_name(name), xcb_get_atom_name_name_length(name)));
        std::free(name);
    }
    std::free(property);
    std::free(state);
    return names;
}

// The real player with the reference page and one skin, from start to close.
class SkinnedPlayer {
public:
    SkinnedPlayer(const test::TestProgramFolder& folder, const QString& skin,
                  bool oneTimesOnly = false)
        : server_(QStringLiteral(LYRAVO_SERVER_BIN), folder.file(u"server-" + skin + u".log"),
                  test::benchStartPage())
        , real_(u"Lyravo Player"_s) {
        copyFolder(stagedSkin(oneTimesOnly ? u"default"_s : skin), folder.file(u"skins/"_s + skin),
                   oneTimesOnly);
        folder.write(u"install.ini"_s, server_.installSettings());
        folder.write(u"settings.lyv"_s, "[settings]\r\nskin=" + skin.toUtf8() + "\r\n");
        folder.write(u"My Lyravo Playlists/.keep"_s, QByteArray());
        forms_ = std::make_unique<Forms>(real_.services());
        if (server_.isRunning())
            main_ = test::startPlayer(*forms_);
        if (main_)
            QTest::qWait(1500); // the page and the frame painted
    }
    ~SkinnedPlayer() {
        if (main_ && forms_ && !forms_->loadedWindows().isEmpty()) {
            QSignalSpy ended(forms_.get(), &Forms::allUnloaded);
            main_->close();
            if (ended.count() == 0)
                ended.wait(10000);
        }
    }

    frmMain* main() const { return main_; }
    Forms& forms() { return *forms_; }

private:
    test::ReferenceServer server_;
    RealPlatform real_;
    std::unique_ptr<Forms> forms_;
    frmMain* main_ = nullptr;
};

using ControlOf = PictureBox* MainFrame::*;
using WindowOf = QWidget* (*)(Forms&);

// Each label's and button's text lies within its box (a button's less its frame), clear of
// the other controls beside it, and no two texts of the window overlap.
void verifyTextsFit(QWidget& window) {
    QList<QRect> texts;
    for (QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty() || !label->pixmap().isNull())
            continue;
        const QRect text = shownTextRect(*label);
        QVERIFY2(label->geometry().contains(text),
                 qPrintable(label->text() + u" runs out of its place"_s));
        QWidget* parent = label->parentWidget();
        // Nor does it run under a box, a bar or a button beside it.
        for (QWidget* sibling : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!sibling->isVisible() || qobject_cast<QLabel*>(sibling) ||
                         !sibling->geometry().intersects(text),
                     qPrintable(label->text() + u" runs under a "_s +
                                QString::fromLatin1(sibling->metaObject()->className())));
        texts.append(
            parent == &window ? text : QRect(parent->mapTo(&window, text.topLeft()), text.size()));
    }
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        const int width = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(width <= button->width() - 8,
                 qPrintable(button->text() + u" runs out of its button"_s));
    }
    for (qsizetype i = 0; i < texts.size(); ++i)
        for (qsizetype j = i + 1; j < texts.size(); ++j)
            QVERIFY2(!texts[i].intersects(texts[j]), "two texts overlap");
}

} // namespace

Q_DECLARE_METATYPE(ControlOf)
Q_DECLARE_METATYPE(WindowOf)

class TestSkinScreens : public QObject {
    Q_OBJECT
public:
    explicit TestSkinScreens(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void showsTheSkinsFrame_data();
    void showsTheSkinsFrame();
    void picturesAreDrawnForTheScale_data();
    void picturesAreDrawnForTheScale();
    void oneTimesSkinIsScaledSmoothly();
    void captionReadsCleanly();
    void windowTextsFitTheirPlaces_data();
    void windowTextsFitTheirPlaces();
    void cleanupTestCase();

private:
    const test::TestProgramFolder& folder_;
    std::unique_ptr<SkinnedPlayer> windows_; // the player whose small windows are looked at
    QHash<QString, QColor> shown_;           // the top strip's colour per skin
};

void TestSkinScreens::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs on an X display (xvfb-run)");
    const double scale = test::scaleRunName().toDouble();
    QCOMPARE(qGuiApp->devicePixelRatio(), scale);
}

void TestSkinScreens::showsTheSkinsFrame_data() {
    QTest::addColumn<QString>("skin");
    QTest::newRow("default") << u"default"_s;
    QTest::newRow("blue") << u"blue"_s;
}

void TestSkinScreens::showsTheSkinsFrame() {
    QFETCH(QString, skin);
    SkinnedPlayer player(folder_, skin);
    frmMain* main = player.main();
    QVERIFY2(main, "the player page did not come up");
    QCOMPARE(main->Skin, skin);

    const QRect window = deviceRect(*main);
    const QImage screen = grabScreen();
    const int margin = std::lround(20 * main->devicePixelRatioF());
    screen.copy(window.adjusted(-margin, -margin, margin, margin))
        .save(screensFolder() + u'/' + skin + u'@' + test::scaleRunName() + u"x.png");

    // The top strip, the left edge and the close button, where the window lays them out.
    const QString staged = stagedSkin(skin);
    const qreal ratio = main->devicePixelRatioF();
    const QColor top = screen.pixelColor(window.center().x(), window.top() + 3 * ratio);
    QVERIFY2(near(top, pictureColour(staged, u"framemiddletop.jpg"_s, {266, 3})),
             qPrintable(top.name()));
    const QColor left = screen.pixelColor(window.left() + 2 * ratio, window.center().y());
    QVERIFY2(near(left, pictureColour(staged, u"frameleft.jpg"_s, {2, 178})),
             qPrintable(left.name()));
    const QColor button = screen.pixelColor(deviceRect(*main->Picture2).topLeft() +
                                            QPoint(0, std::lround(6 * ratio)));
    QVERIFY2(near(button, pictureColour(staged, u"close.bmp"_s, {0, 6})),
             qPrintable(button.name()));
    shown_.insert(skin, top);

    // The taskbar window is the player's one taskbar button.
    QVERIFY(windowStates(*main).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));
    QVERIFY(!windowStates(player.forms().form6()).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));

    if (shown_.size() == 2)
        QVERIFY(!near(shown_.value(u"default"_s), shown_.value(u"blue"_s)));
}

void TestSkinScreens::picturesAreDrawnForTheScale_data() {
    QTest::addColumn<ControlOf>("control");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("area"); // of the 1× picture: what no other control covers
    QTest::newRow("close button") << &MainFrame::Picture2 << u"close.bmp"_s << QRect(0, 0, 23, 13);
    QTest::newRow("play button") << &MainFrame::Picture7 << u"play.bmp"_s << QRect(0, 0, 22, 13);
    QTest::newRow("top-left corner's mark")
        << &MainFrame::Image1 << u"frametopleft.jpg"_s << QRect(6, 4, 14, 14);
}

// Each picture shows as drawn for the screen's scale, not as the 1× picture blown up: its
// edges are as sharp as the scale allows.
void TestSkinScreens::picturesAreDrawnForTheScale() {
    QFETCH(ControlOf, control);
    QFETCH(QString, file);
    QFETCH(QRect, area);
    SkinnedPlayer player(folder_, u"default"_s);
    frmMain* main = player.main();
    QVERIFY2(main, "the player page did not come up");
    const qreal ratio = main->devicePixelRatioF();
    PictureBox* box = main->frame().*control;
    const QImage screen = grabScreen();
    const test::Sharpness shown = test::compareWithPicture(
        screen, deviceRect(*box).topLeft(), stagedSkin(u"default"_s) + u'/' + file, ratio, area);
    qInfo("%s at %.1fx: %.1f from the picture drawn for the scale, %.1f from the 1x one blown up",
          qPrintable(file), ratio, shown.sharp, shown.blownUp);
    QVERIFY2(shown.sharp < 6.0, "the picture drawn for the scale shows");
    if (ratio > 1.0)
        QVERIFY2(shown.sharp * 2 < shown.blownUp, "not a 1x picture blown up");

    // The companion windows' pictures come drawn for the scale as well.
    const QPixmap companion = companionPicture(u"close", QSize(23, 13));
    QCOMPARE(companion.devicePixelRatio(), ratio);
    QCOMPARE(companion.deviceIndependentSize().toSize(), QSize(23, 13));
}

// A skin that brings 1× pictures only (as a downloaded one does) is scaled smoothly on a
// high-density screen, not in blocks of whole pixels.
void TestSkinScreens::oneTimesSkinIsScaledSmoothly() {
    if (test::scaleRunName() == u"1")
        QSKIP("nothing is scaled at 1x");
    SkinnedPlayer player(folder_, u"plain"_s, true);
    frmMain* main = player.main();
    QVERIFY2(main, "the player page did not come up");
    QCOMPARE(main->Skin, u"plain"_s);
    const QString close = folder_.file(u"skins/plain/close.bmp"_s);
    const QImage picture(close);
    const QRect shownRect = deviceRect(*main->Picture2);
    const QImage screen = grabScreen();
    const QImage smooth =
        picture.scaled(shownRect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage blocky = picture.scaled(shownRect.size(), Qt::IgnoreAspectRatio);
    const double toSmooth = test::bestDifference(screen, shownRect.topLeft(), smooth);
    const double toBlocky = test::bestDifference(screen, shownRect.topLeft(), blocky);
    qInfo("1x close button at %sx: %.1f from smooth, %.1f from blocky",
          qPrintable(test::scaleRunName()), toSmooth, toBlocky);
    QVERIFY2(toSmooth < toBlocky, "scaled smoothly");
}

// The caption strip shows the transport buttons over the title text from the start: none of
// the title may show between or beside them. Once the mini player closes, the title reads
// whole in its place, within its box.
void TestSkinScreens::captionReadsCleanly() {
    SkinnedPlayer player(folder_, u"default"_s);
    frmMain* main = player.main();
    QVERIFY2(main, "the player page did not come up");
    MainFrame& frame = main->frame();
    QVERIFY(frame.Picture7->isVisible());
    QRect strip = deviceRect(*frame.Label1);
    for (PictureBox* button : {frame.Picture6, frame.Picture7, frame.Picture8, frame.Picture9})
        strip = strip.united(deviceRect(*button));

    const QImage withTitle = grabScreen().copy(strip);
    frame.Label1->hide();
    settle();
    const QImage withoutTitle = grabScreen().copy(strip);
    frame.Label1->show();
    withTitle.scaled(withTitle.size() * 4)
        .save(screensFolder() + u"/caption@"_s + test::scaleRunName() + u"x.png"_s);
    QVERIFY2(test::meanDifference(withTitle, {}, withoutTitle) == 0,
             "nothing of the title text shows around the transport buttons");

    // The normal caption: the title alone.
    frame.showTitleText();
    settle();
    const QImage title = grabScreen().copy(strip);
    title.scaled(title.size() * 4)
        .save(screensFolder() + u"/title@"_s + test::scaleRunName() + u"x.png"_s);
    QVERIFY2(test::meanDifference(title, {}, withoutTitle) > 1.0, "the title shows");
    QCOMPARE(frame.Label1->text(), u"Lyravo Player"_s);
    QVERIFY2(frame.Label1->geometry().contains(shownTextRect(*frame.Label1)),
             "the title fits its box");
}

void TestSkinScreens::windowTextsFitTheirPlaces_data() {
    QTest::addColumn<WindowOf>("window");
    QTest::newRow("toast") << WindowOf([](Forms& forms) -> QWidget* {
        showToast(forms, u"Channel added to favorites."_s);
        return forms.find<Form8>();
    });
    QTest::newRow("login") << WindowOf([](Forms& forms) -> QWidget* {
        forms.form5().show();
        return &forms.form5();
    });
    QTest::newRow("autotweet settings") << WindowOf([](Forms& forms) -> QWidget* {
        forms.form2().show();
        return &forms.form2();
    });
    QTest::newRow("settings card") << WindowOf([](Forms& forms) -> QWidget* {
        forms.form4().show();
        return &forms.form4();
    });
    QTest::newRow("error card") << WindowOf([](Forms& forms) -> QWidget* {
        forms.dialog().show();
        return &forms.dialog();
    });
    QTest::newRow("cache") << WindowOf([](Forms& forms) -> QWidget* {
        forms.cache().show();
        return &forms.cache();
    });
    QTest::newRow("favourites") << WindowOf([](Forms& forms) -> QWidget* {
        forms.form10().show();
        return &forms.form10();
    });
    QTest::newRow("search") << WindowOf([](Forms& forms) -> QWidget* {
        forms.form9().show();
        return &forms.form9();
    });
    QTest::newRow("console") << WindowOf([](Forms& forms) -> QWidget* {
        forms.console().show();
        return &forms.console();
    });
}

// The small windows' texts at this scale, in the desktop's fonts.
void TestSkinScreens::windowTextsFitTheirPlaces() {
    QFETCH(WindowOf, window);
    if (!windows_)
        windows_ = std::make_unique<SkinnedPlayer>(folder_, u"default"_s);
    QVERIFY2(windows_->main(), "the player page did not come up");
    QWidget* shown = window(windows_->forms());
    QVERIFY(shown);
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    verifyTextsFit(*shown);
    shown->grab().save(screensFolder() + u'/' + QString::fromLatin1(QTest::currentDataTag()) +
                       u'@' + test::scaleRunName() + u"x.png"_s);
    shown->hide();
}

void TestSkinScreens::cleanupTestCase() {
    windows_.reset();
}

int main(int argc, char* argv[]) {
    const int everyScale = test::runAtEveryScale(argc, argv);
    if (everyScale >= 0)
        return everyScale;
    return test::runWebEngineTest<TestSkinScreens>(argc, argv);
}

#include "tst_skin_screens.moc"

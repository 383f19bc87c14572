// The player on a real X display (Xvfb), once per shipped skin: the screenshot shows that
// skin's frame around the reference page. The screenshots are kept beside the test
// (screens/<skin>.png) for a look by eye.

#include "platform/realplatform.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/Form6.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QDir>
#include <QDirIterator>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>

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

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator files(from, QDir::Files);
    while (files.hasNext()) {
        const QString file = files.next();
        QFile::copy(file, to + u'/' + QFileInfo(file).fileName());
    }
}

QColor pictureColour(const QString& skinFolder, const QString& file, QPoint at) {
    return QImage(skinFolder + u'/' + file).pixelColor(at);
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

} // namespace

class TestSkinScreens : public QObject {
    Q_OBJECT
public:
    explicit TestSkinScreens(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void showsTheSkinsFrame_data();
    void showsTheSkinsFrame();

private:
    const test::TestProgramFolder& folder_;
    QHash<QString, QColor> shown_; // the top strip's colour per skin
};

void TestSkinScreens::showsTheSkinsFrame_data() {
    QTest::addColumn<QString>("skin");
    QTest::newRow("default") << u"default"_s;
    QTest::newRow("blue") << u"blue"_s;
}

void TestSkinScreens::showsTheSkinsFrame() {
    QFETCH(QString, skin);
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs on an X display (xvfb-run)");
    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN),
                                 folder_.file(u"server-" + skin + u".log"), test::benchStartPage());
    QVERIFY(server.isRunning());
    const QString staged = QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR) + u"/skins/" + skin;
    copyFolder(staged, folder_.file(u"skins/"_s + skin));
    folder_.write(u"install.ini"_s, server.installSettings());
    folder_.write(u"settings.lyv"_s, "[settings]\r\nskin=" + skin.toUtf8() + "\r\n");
    folder_.write(u"My Lyravo Playlists/.keep"_s, QByteArray());

    RealPlatform real(u"Lyravo Player"_s);
    Forms forms(real.services());
    QSignalSpy ended(&forms, &Forms::allUnloaded);
    frmMain* main = test::startPlayer(forms);
    QVERIFY2(main, "the player page did not come up");
    QCOMPARE(main->Skin, skin);
    QTest::qWait(1500); // the page and the frame painted

    const QRect window = main->geometry();
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString screens = QCoreApplication::applicationDirPath() + u"/screens"_s;
    QDir().mkpath(screens);
    screen.copy(window.adjusted(-20, -20, 20, 20)).save(screens + u'/' + skin + u".png");

    // The top strip, the left edge and the close button, where the window lays them out.
    const QColor top = screen.pixelColor(window.left() + window.width() / 2, window.top() + 3);
    QVERIFY2(near(top, pictureColour(staged, u"framemiddletop.jpg"_s, {266, 3})),
             qPrintable(top.name()));
    const QColor left = screen.pixelColor(window.left() + 2, window.top() + window.height() / 2);
    QVERIFY2(near(left, pictureColour(staged, u"frameleft.jpg"_s, {2, 178})),
             qPrintable(left.name()));
    const QPoint close = main->Picture2->mapToGlobal(QPoint(0, 6));
    const QColor button = screen.pixelColor(close);
    QVERIFY2(near(button, pictureColour(staged, u"close.bmp"_s, {0, 6})),
             qPrintable(button.name()));
    shown_.insert(skin, top);

    // The taskbar window is the player's one taskbar button.
    QVERIFY(windowStates(*main).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));
    QVERIFY(!windowStates(forms.form6()).contains(u"_NET_WM_STATE_SKIP_TASKBAR"_s));

    main->close();
    QVERIFY(ended.count() == 1 || ended.wait(10000));
    if (shown_.size() == 2)
        QVERIFY(!near(shown_.value(u"default"_s), shown_.value(u"blue"_s)));
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestSkinScreens>(argc, argv);
}

#include "tst_skin_screens.moc"

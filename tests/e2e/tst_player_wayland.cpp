// The real player natively on Wayland: weston with its X11 back end runs inside the private
// X display of the test, the player runs on weston, and xdotool drives the pointer on
// weston's window. The test looks at the screen to see the window move.

#include "platform/localmailbox.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

constexpr int kPageTimeoutMs = 90000;
constexpr QRgb kBackground = 0xff204060; // weston's desktop, a plain colour
const QSize kOutput(1024, 700);
const QPoint kPointerRest(kOutput.width() - 1, kOutput.height() - 1);
constexpr int kMinimizeFromRight = 65; // the minimise button's middle, from the window's right
const QRect kPointerDrawn(kPointerRest - QPoint(40, 40), QSize(41, 41));

// A process ended at the end of the test, whatever the test found.
void endProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}

bool runs(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

bool hasWaylandPlugin() {
    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + u"/platforms"_s);
    return !platforms.entryList({u"libqwayland*"_s}).isEmpty();
}

QImage pictureOfScreen() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}

// A pixel of weston's desktop, whatever alpha the picture gives it.
bool isDesktop(QRgb pixel) {
    return (pixel | 0xff000000) == kBackground;
}

// The player's window on weston's output: every pixel that is not the desktop or the resting
// pointer, from a picture of the X screen (weston's window lies at its top-left corner).
QRect playerOnScreen() {
    const QImage screen = pictureOfScreen();
    QRect found;
    for (int y = 0; y < qMin(screen.height(), kOutput.height()); y += 2) {
        const auto* line = reinterpret_cast<const QRgb*>(screen.constScanLine(y));
        for (int x = 0; x < qMin(screen.width(), kOutput.width()); x += 2) {
            if (!isDesktop(line[x]) && !kPointerDrawn.contains(x, y))
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

// The share of the desktop's own colour within `area`: near nothing when one window fills it.
double desktopShowsWithin(QRect area) {
    const QImage screen = pictureOfScreen();
    qint64 desktop = 0;
    qint64 all = 0;
    for (int y = area.top(); y <= area.bottom(); y += 2) {
        for (int x = area.left(); x <= area.right(); x += 2, ++all)
            desktop += isDesktop(screen.pixel(x, y));
    }
    return all ? double(desktop) / double(all) : 1.0;
}

bool movePointer(QPoint to) {
    return runs(u"xdotool"_s, {u"mousemove"_s, QString::number(to.x()), QString::number(to.y())});
}

// Weston draws its pointer where it last saw it, so the pointer waits in the output's
// bottom-right corner, where the picture of the player leaves it out.
bool movePointerAway() {
    return movePointer(kPointerRest);
}

// Presses the left button at `from`, moves the pointer by `travel` in ten steps and lets go.
bool dragPointer(QPoint from, QPoint travel) {
    if (!movePointer(from))
        return false;
    QTest::qWait(300);
    if (!runs(u"xdotool"_s, {u"mousedown"_s, u"1"_s}))
        return false;
    QTest::qWait(300);
    for (int step = 1; step <= 10; ++step) {
        if (!movePointer(from + travel * step / 10))
            return false;
        QTest::qWait(80);
    }
    const bool released = runs(u"xdotool"_s, {u"mouseup"_s, u"1"_s});
    const bool away = movePointerAway();
    QTest::qWait(1000);
    return released && away;
}

// Weston's desktop has drawn its background: its shell is up. A window mapped before that
// gets no pointer input.
bool desktopIsShown() {
    const QImage screen = pictureOfScreen();
    const QPoint middle(kOutput.width() / 2, kOutput.height() / 2);
    return screen.valid(middle) && isDesktop(screen.pixel(middle));
}

// Weston draws its pointer at the output's top-left corner until it follows the X pointer.
bool westonDrawsPointerAtStart() {
    const QImage screen = pictureOfScreen();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (!isDesktop(screen.pixel(x, y)))
                return true;
        }
    }
    return false;
}

// Weston's X11 back end takes no pointer input from a pointer that was in its window before
// it came up, until the pointer enters the window anew; so the pointer leaves and comes back.
bool westonFollowsPointer() {
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!movePointer(QPoint(kOutput.width() + 50, kOutput.height() + 50)))
            return false;
        QTest::qWait(200);
        if (!movePointerAway())
            return false;
        QTest::qWait(300);
        if (!westonDrawsPointerAtStart())
            return true;
    }
    return false;
}

bool pageIsReady(const QString& runtime) {
    LocalMailbox markers(runtime + u"/lyravo"_s);
    const QList<PartnerWindow> players = markers.partnerWindows();
    return !players.isEmpty() && players.first().ready;
}

} // namespace

class TestPlayerWayland : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void runsNativelyAndMovesAndResizesThroughTheCompositor();

private:
    bool startWeston();
    bool startPlayer(test::TestProgramFolder& folder, const QByteArray& serverSettings);
    bool dragIsTaken(QPoint from, QPoint travel, const QByteArray& taken);

    QTemporaryDir runtime_;
    QString socket_;
    QProcess weston_;
    QProcess player_;
    QByteArray playerErrors_;
};

void TestPlayerWayland::initTestCase() {
    if (QStandardPaths::findExecutable(u"weston"_s).isEmpty())
        QSKIP("weston is not installed");
    if (!hasWaylandPlugin())
        QSKIP("Qt's Wayland plug-in (qt6-wayland) is not installed");
    if (QStandardPaths::findExecutable(u"xdotool"_s).isEmpty())
        QSKIP("xdotool is not installed");
    QVERIFY(runtime_.isValid());
    QVERIFY(QFile::setPermissions(runtime_.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    socket_ = u"lyravo-test-"_s + QString::number(getpid());
}

bool TestPlayerWayland::startWeston() {
    const QString config = runtime_.path() + u"/weston.ini"_s;
    QFile ini(config);
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[core]\nidle-time=0\n[shell]\nbackground-color=0xff204060\n"
              "panel-position=none\nlocking=false\nanimation=none\n"
              "startup-animation=none\n");
    ini.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime_.path());
    env.remove(u"WAYLAND_DISPLAY"_s);
    weston_.setProcessEnvironment(env);
    weston_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    weston_.setStandardOutputFile(QProcess::nullDevice());
    weston_.start(u"weston"_s, {u"--backend=x11-backend.so"_s, u"--use-pixman"_s,
                                u"--socket="_s + socket_, u"--width=%1"_s.arg(kOutput.width()),
                                u"--height=%1"_s.arg(kOutput.height()), u"--config="_s + config});
    if (!weston_.waitForStarted())
        return false;
    const QString socketFile = runtime_.path() + u'/' + socket_;
    for (int waited = 0; waited < 20000 && !(QFile::exists(socketFile) && desktopIsShown());
         waited += 100)
        QTest::qWait(100);
    return QFile::exists(socketFile) && desktopIsShown() && westonFollowsPointer();
}

bool TestPlayerWayland::startPlayer(test::TestProgramFolder& folder,
                                    const QByteArray& serverSettings) {
    folder.write(u"install.ini"_s, serverSettings);
    folder.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\n");
    folder.addSkin(u"default"_s);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LYRAVO_HOME"_s, folder.path());
    env.insert(u"HOME"_s, folder.file(u"home"_s));
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime_.path());
    env.insert(u"WAYLAND_DISPLAY"_s, socket_);
    env.insert(u"QT_QPA_PLATFORM"_s, u"wayland"_s);
    env.remove(u"DISPLAY"_s); // Wayland alone
    env.insert(u"QT_LOGGING_RULES"_s, u"lyravo.windowdrag.debug=true"_s);
    if (geteuid() == 0) // the web engine's sandbox refuses to run as root
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    player_.setProcessEnvironment(env);
    player_.start(QStringLiteral(LYRAVO_PLAYER_BIN), {});
    return player_.waitForStarted();
}

// A drag that the player says it handed to the compositor (`taken` in its log).
bool TestPlayerWayland::dragIsTaken(QPoint from, QPoint travel, const QByteArray& taken) {
    const qsizetype handedOver = playerErrors_.count(taken);
    return dragPointer(from, travel) && playerErrors_.count(taken) > handedOver;
}

// The page comes up and initialises; a drag of the right edge and one of the top strip are
// handed to the compositor, which resizes and moves the window with the pointer; the
// minimise button takes it off the desktop.
void TestPlayerWayland::runsNativelyAndMovesAndResizesThroughTheCompositor() {
    const auto cleanUp = qScopeGuard([this] {
        endProcess(player_);
        endProcess(weston_);
    });
    QVERIFY(startWeston());
    test::TestProgramFolder folder;
    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN), folder.file(u"server.log"_s));
    QVERIFY(server.isRunning());
    QVERIFY(startPlayer(folder, server.installSettings()));
    connect(&player_, &QProcess::readyReadStandardError, this,
            [this] { playerErrors_ += player_.readAllStandardError(); });

    QTRY_VERIFY_WITH_TIMEOUT(pageIsReady(runtime_.path()), kPageTimeoutMs);
    QTRY_VERIFY_WITH_TIMEOUT(playerOnScreen().width() > 400, 20000);
    QTest::qWait(1000); // the page settles
    const QRect start = playerOnScreen();
    // The player shows one window: nothing else of it (its taskbar window) lands on the desktop
    // where the compositor chose, beside the main window.
    QVERIFY2(desktopShowsWithin(start) < 0.02,
             qPrintable(u"player's windows span %1,%2 %3x%4"_s.arg(start.x())
                            .arg(start.y())
                            .arg(start.width())
                            .arg(start.height())));

    // The band along the right edge, taken by the top-right corner and dragged outwards: the
    // compositor widens the window (it starts at its smallest size, so inwards it could not
    // go), and neither its height nor its place change. How far it follows the pointer is the
    // compositor's affair.
    QVERIFY2(dragIsTaken(QPoint(start.right() - 3, start.top() + 6), QPoint(60, 0),
                         "system resize started"),
             playerErrors_.constData());
    const QRect before = playerOnScreen();
    QCOMPARE(player_.state(), QProcess::Running);
    QVERIFY2(playerErrors_.contains("system resize started"), playerErrors_.constData());
    QVERIFY2(before.width() >= start.width() + 20 && qAbs(before.height() - start.height()) <= 2 &&
                 before.topLeft() == start.topLeft(),
             qPrintable(u"%1x%2 became %3x%4"_s.arg(start.width())
                            .arg(start.height())
                            .arg(before.width())
                            .arg(before.height())));

    // Towards the side with room, so the window's top-left corner stays on the output.
    const QPoint travel(before.left() > 100 ? -80 : 80, 90);
    QVERIFY2(
        dragIsTaken(QPoint(before.center().x(), before.top() + 6), travel, "system move started"),
        playerErrors_.constData());
    const QRect after = playerOnScreen();

    QCOMPARE(player_.state(), QProcess::Running);
    QVERIFY2(playerErrors_.contains("system move started"), playerErrors_.constData());
    // The top-left corner followed the pointer (the right and bottom may leave the output).
    QVERIFY2((after.topLeft() - (before.topLeft() + travel)).manhattanLength() <= 8,
             qPrintable(u"before %1,%2 after %3,%4"_s.arg(before.x())
                            .arg(before.y())
                            .arg(after.x())
                            .arg(after.y())));

    // The minimise button sends the window itself to the compositor's taskbar: there is no
    // taskbar window to stand for it.
    const QPoint minimizeButton = after.topLeft() + QPoint(before.width() - kMinimizeFromRight, 11);
    QVERIFY(movePointer(minimizeButton));
    QTest::qWait(300);
    QVERIFY(runs(u"xdotool"_s, {u"click"_s, u"1"_s}));
    QVERIFY(movePointerAway());
    QTRY_VERIFY_WITH_TIMEOUT(playerOnScreen().isEmpty(), 5000);
    QCOMPARE(player_.state(), QProcess::Running);

    // The compositor ignoring the placement and topmost costs no warnings.
    for (const QByteArray& line : playerErrors_.split('\n')) {
        QVERIFY2(!line.contains("wayland") || !line.contains("arning"), line.constData());
    }
}

QTEST_MAIN(TestPlayerWayland)
#include "tst_player_wayland.moc"

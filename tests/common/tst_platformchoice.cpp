/*
 * Checks the choice of Qt's platform plugin from four environment values. A platform set by the
 * user wins; otherwise a sign of Wayland together with an X display gives "xcb", and the remaining
 * cases give an empty value, which leaves the choice to Qt. The table tests this on values passed
 * in, the last test through the real environment.
 */
#include "common/platformchoice.h"

#include <QTest>

using namespace lyravo;

class TestPlatformChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void chosenPlatform_data();
    void chosenPlatform();
    void choosePlatformSetsTheEnvironment();
};

void TestPlatformChoice::chosenPlatform_data() {
    QTest::addColumn<QByteArray>("qpaPlatform");
    QTest::addColumn<QByteArray>("waylandDisplay");
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QByteArray>("sessionType");
    QTest::addColumn<QByteArray>("platform"); // empty: Qt's own choice

    QTest::newRow("X11 alone: Qt's choice")
        << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray("x11") << QByteArray();
    QTest::newRow("Wayland with Xwayland: through X")
        << QByteArray() << QByteArray("wayland-0") << QByteArray(":0") << QByteArray("wayland")
        << QByteArray("xcb");
    // Either sign of Wayland is enough: here only the display is set, in the next row only the
    // session type.
    QTest::newRow("Wayland display and X display, no session type: through X")
        << QByteArray() << QByteArray("wayland-1") << QByteArray(":1") << QByteArray()
        << QByteArray("xcb");
    QTest::newRow("Wayland session type and X display: through X")
        << QByteArray() << QByteArray() << QByteArray(":0") << QByteArray("wayland")
        << QByteArray("xcb");
    // Without an X display "xcb" would have no server to connect to.
    QTest::newRow("Wayland alone: natively")
        << QByteArray() << QByteArray("wayland-0") << QByteArray() << QByteArray("wayland")
        << QByteArray();
    QTest::newRow("user's wayland wins over Xwayland")
        << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray(":0")
        << QByteArray("wayland") << QByteArray("wayland");
    QTest::newRow("user's offscreen wins")
        << QByteArray("offscreen") << QByteArray("wayland-0") << QByteArray(":0")
        << QByteArray("wayland") << QByteArray("offscreen");
    QTest::newRow("user's xcb on X11") << QByteArray("xcb") << QByteArray() << QByteArray(":0")
                                       << QByteArray("x11") << QByteArray("xcb");
    QTest::newRow("no display at all: Qt's choice")
        << QByteArray() << QByteArray() << QByteArray() << QByteArray() << QByteArray();
}

void TestPlatformChoice::chosenPlatform() {
    QFETCH(QByteArray, qpaPlatform);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, display);
    QFETCH(QByteArray, sessionType);
    // The slot has the same name as the function and would hide it, hence the "lyravo::". The four
    // values are all byte arrays, so the compiler does not notice a wrong order.
    QTEST(lyravo::chosenPlatform({qpaPlatform, waylandDisplay, display, sessionType}), "platform");
}

// The choice reaches Qt through the variable it reads when the application starts.
void TestPlatformChoice::choosePlatformSetsTheEnvironment() {
    const QByteArray saved = qgetenv("QT_QPA_PLATFORM");
    // A value from outside would count as the user's wish and win over the displays set below.
    qunsetenv("QT_QPA_PLATFORM");
    qputenv("WAYLAND_DISPLAY", "wayland-test");
    qputenv("DISPLAY", ":99");
    choosePlatform();
    const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
    // The old value is put back before the comparison, because a failing QCOMPARE leaves the
    // function at once.
    qputenv("QT_QPA_PLATFORM", saved);
    QCOMPARE(chosen, QByteArray("xcb"));
}

QTEST_GUILESS_MAIN(TestPlatformChoice)
#include "tst_platformchoice.moc"

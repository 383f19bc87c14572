/*
 * Checks the player's smaller windows against a fake platform: the toast and its fades, the error
 * dialog, the loading, taskbar, console and URL windows, and bringing a window to the front. The
 * window tests build a program folder, a FakePlatform and a Forms on top of it; asking Forms for a
 * window loads it, and asking again returns the same one. Tests then act as a user would, by
 * clicks, keys and window states, and read the result from the windows, the fake browser page or
 * the fake shell. An unloaded window leaves the list at once but is destroyed later by the event
 * loop, so several tests follow it with a QPointer.
 */
#include "common/twips.h"
#include "player/bridge/openurl.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/windows/Console.h"
#include "player/windows/Dialog.h"
#include "player/windows/Form4.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/Form9.h"
#include "player/windows/pictures.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// A whole toast cycle is about 0.8 s + 2 s + 0.8 s; the waits leave room for a slow machine.
constexpr int kCycleTimeoutMs = 20000;

// The toast's opacity as the counter it was set from (0 to 255).
int opacityStep(const QWidget& window) {
    return qRound(window.windowOpacity() * 255);
}

// What the toast looked like at each tick of its timers, read just after the toast's own
// handler has run.
struct ToastTrace {
    QList<int> fadeIn;  // opacity after each fade-in tick
    int holds = 0;      // hold ticks
    QList<int> fadeOut; // opacity after each fade-out tick
    QString notifyAfterLastTick;
    // Starts as true so that a fade-out that never ticks fails the test, which expects false.
    bool loadedAfterLastTick = true;
};

// The toast is the context object of each connection, so the connections go away with it. The
// lambdas hold forms and trace by reference; both must live as long as the toast can still tick.
void traceToast(Forms& forms, Form8& toast, ToastTrace& trace) {
    // Connected after the toast's own handlers, so these run after them.
    QObject::connect(toast.Timer2, &QTimer::timeout, &toast,
                     [&toast, &trace] { trace.fadeIn.append(opacityStep(toast)); });
    QObject::connect(toast.Timer1, &QTimer::timeout, &toast, [&trace] { ++trace.holds; });
    QObject::connect(toast.Timer3, &QTimer::timeout, &toast, [&forms, &toast, &trace] {
        // On the last tick the toast's own handler has already unloaded the window. It can still
        // be read here because its destruction waits for the event loop.
        trace.fadeOut.append(opacityStep(toast));
        trace.notifyAfterLastTick = toast.Notify;
        trace.loadedAfterLastTick = forms.isLoaded(u"Form8");
    });
}

// Fade in: 8, 16, ... 248; the tick that passes 255 only stops the fade.
QList<int> expectedFadeIn() {
    // The loop gives 31 values, 8 to 248. On tick 32 the counter reaches 256, the opacity is left
    // alone and 248 is read a second time. 32 ticks of 25 ms make the 0.8 s of the fade.
    QList<int> steps;
    for (int counter = 8; counter <= 255; counter += 8)
        steps.append(counter);
    steps.append(248);
    return steps;
}

// Fade out from the counter 256: 248, 240, ... 0; the tick that goes below 0 unloads.
QList<int> expectedFadeOut() {
    // The loop gives 32 values, 248 to 0. The next tick would take the counter to -8, so it
    // unloads the toast and the opacity read is still 0, which makes 33 entries.
    QList<int> steps;
    for (int counter = 248; counter >= 0; counter -= 8)
        steps.append(counter);
    steps.append(0);
    return steps;
}

// Loads the window if need be and otherwise returns the loaded one, so a test may call it twice
// for the same name. A name not listed here ends up as the error dialog.
QWidget& loadWindow(Forms& forms, const QString& name) {
    if (name == u"frmMain")
        return forms.main();
    if (name == u"Form4")
        return forms.form4();
    if (name == u"Form6")
        return forms.form6();
    if (name == u"Form8")
        return forms.form8();
    if (name == u"Form9")
        return forms.form9();
    if (name == u"Console")
        return forms.console();
    return forms.dialog();
}

// Works on object names, which have to equal the names Forms uses. The order is that of
// loadedWindows().
QStringList loadedNames(const Forms& forms) {
    QStringList names;
    for (const QWidget* w : forms.loadedWindows())
        names.append(w->objectName());
    return names;
}

} // namespace

class TestWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toastLooksLikeAToast();
    void toastSitsInTheCorner_data();
    void toastSitsInTheCorner();
    void toastFadesInHoldsFadesOutAndUnloads();
    void secondToastOnlyChangesTheText();
    void toastUnloadedEarlyStops();

    void errorDialogTexts();
    void messageLabelsShowMarkupAsText_data();
    void messageLabelsShowMarkupAsText();
    void supportButtonOpensSupportPage_data();
    void supportButtonOpensSupportPage();
    void closeButtonsEndTheProgram_data();
    void closeButtonsEndTheProgram();

    void taskbarWindowIsOffScreen();
    void taskbarStateDrivesMainWindow_data();
    void taskbarStateDrivesMainWindow();
    void closingTaskbarWindowEndsTheProgram();

    void consoleRunsTypedScript_data();
    void consoleRunsTypedScript();

    void openUrlTitle_data();
    void openUrlTitle();
    void openUrlScript_data();
    void openUrlScript();
    void openUrlWindowGoes_data();
    void openUrlWindowGoes();

    void forceForeRestoresAndActivates();
};

void TestWindows::toastLooksLikeAToast() {
    // The order of these three matters: Forms works with the platform's services, so the platform
    // has to be built first and destroyed last.
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    Form8& toast = forms.form8();

    QCOMPARE(toast.windowTitle(), u"Lyravo"_s);
    QCOMPARE(toast.size(), QSize(221, 72));
    QVERIFY(toast.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(toast.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The cycle begins with loading, before the window is shown: fully transparent, Notify at
    // "true" and the fade-in timer running. Timer2 fades in, Timer1 holds for 2 s and Timer3 fades
    // out, one after the other.
    QCOMPARE(toast.Notify, u"true"_s);
    QCOMPARE(toast.windowOpacity(), 0.0);
    QVERIFY(!toast.mask().isEmpty());
    QCOMPARE(toast.Timer2->interval(), 25);
    QCOMPARE(toast.Timer1->interval(), 2000);
    QCOMPARE(toast.Timer3->interval(), 25);
    QVERIFY(toast.Timer2->isActive());
    QVERIFY(!toast.Timer1->isActive());
    QVERIFY(!toast.Timer3->isActive());
}

void TestWindows::toastSitsInTheCorner_data() {
    QTest::addColumn<bool>("mainLoaded");
    QTest::newRow("main window's screen size") << true;
    QTest::newRow("no main window: the screen") << false;
}

void TestWindows::toastSitsInTheCorner() {
    QFETCH(bool, mainLoaded);
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    const TwipsPerPixel perPixel = twipsPerPixel(screen);

    // A recorded size that is not the screen's shows which one the toast went by.
    int screenWidth = pixelsToTwips(screen->size().width(), perPixel.x);
    int screenHeight = pixelsToTwips(screen->size().height(), perPixel.y);
    // The main window keeps the screen size as text in twips. At 15 twips per pixel these values
    // mean 1280 x 960. They must be set before the toast is loaded, as its position is already
    // checked before it is shown.
    if (mainLoaded) {
        screenWidth = 19200;
        screenHeight = 14400;
        forms.main().ScreenWidth = QString::number(screenWidth);
        forms.main().ScreenHeight = QString::number(screenHeight);
    }
    // Worked at 15 twips per pixel: 221 pixels are 3315 twips, so left is 19200 - 3405 = 15795, or
    // 1053 pixels. 72 pixels are 1080 twips, so top is 14400 - 400 - 1180 = 12820, or 854.67,
    // rounded to 855.
    const int leftTwips = screenWidth - (pixelsToTwips(221, perPixel.x) + 90);
    const int topTwips = screenHeight - 400 - (pixelsToTwips(72, perPixel.y) + 100);
    const QPoint expected(twipsToPixels(leftTwips, perPixel.x),
                          twipsToPixels(topTwips, perPixel.y));
    // The fixed numbers hold just for 15 twips per pixel and the recorded size. They guard the
    // conversion helpers, which the expected position above also goes through.
    if (qFuzzyCompare(perPixel.x, 15.0) && qFuzzyCompare(perPixel.y, 15.0) && mainLoaded)
        QCOMPARE(expected, QPoint(1053, 855));

    Form8& toast = forms.form8();
    QCOMPARE(toast.pos(), expected);
    toast.show();
    QVERIFY(QTest::qWaitForWindowExposed(&toast));
    QCOMPARE(toast.pos(), expected);
    QVERIFY(toast.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Looking up the screen size must not load the main window as a side effect.
    QCOMPARE(forms.isLoaded(u"frmMain"), mainLoaded);
}

void TestWindows::toastFadesInHoldsFadesOutAndUnloads() {
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    QPointer<Form8> toast = &forms.form8();
    ToastTrace trace;
    // The fade-in timer is already active, but no tick is lost: timers fire from the event loop,
    // which does not run before the wait below.
    traceToast(forms, *toast, trace);
    toast->Label1->setText(u"Channel added to favorites."_s);
    toast->show();

    QTRY_VERIFY_WITH_TIMEOUT(!forms.isLoaded(u"Form8"), kCycleTimeoutMs);
    QCOMPARE(trace.fadeIn, expectedFadeIn());
    QCOMPARE(trace.holds, 1);
    QCOMPARE(trace.fadeOut, expectedFadeOut());
    QCOMPARE(trace.notifyAfterLastTick, u"false"_s);
    QVERIFY(!trace.loadedAfterLastTick);
    // Unloaded windows are destroyed once the event loop is idle.
    QTRY_VERIFY(toast.isNull());
}

// Asking for the toast while it is on screen gives the same window, so new text replaces the old
// and the running cycle goes on. A restart would show as a second run of 8, 16, ... in the trace.
void TestWindows::secondToastOnlyChangesTheText() {
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    Form8& toast = forms.form8();
    ToastTrace trace;
    traceToast(forms, toast, trace);
    toast.Label1->setText(u"first"_s);
    toast.show();
    // Waits for five ticks, so the opacity is at least 40 and a reset to 0 would be noticed.
    QTRY_VERIFY_WITH_TIMEOUT(trace.fadeIn.size() >= 5, kCycleTimeoutMs);

    const int opacityBefore = opacityStep(toast);
    Form8& again = forms.form8();
    QCOMPARE(&again, &toast);
    again.Label1->setText(u"second"_s);
    again.show();
    QCOMPARE(opacityStep(toast), opacityBefore);
    QCOMPARE(toast.Notify, u"true"_s);
    QVERIFY(toast.Timer2->isActive());

    // After this wait the toast may already be destroyed, so what follows reads the trace and no
    // longer the window.
    QTRY_VERIFY_WITH_TIMEOUT(!forms.isLoaded(u"Form8"), kCycleTimeoutMs);
    // One cycle from the first show: no fade started again.
    QCOMPARE(trace.fadeIn, expectedFadeIn());
    QCOMPARE(trace.holds, 1);
    QCOMPARE(trace.fadeOut, expectedFadeOut());
    QCOMPARE(trace.notifyAfterLastTick, u"false"_s);
}

void TestWindows::toastUnloadedEarlyStops() {
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    QPointer<Form8> toast = &forms.form8();
    toast->show();
    // Two ticks of the fade are enough to know that the toast is unloaded in the middle of its
    // cycle.
    QTRY_VERIFY_WITH_TIMEOUT(opacityStep(*toast) >= 16, kCycleTimeoutMs);

    // Unloading from outside must leave the same state as the toast's own end: Notify at "false",
    // hidden and with its three timers stopped. Until the event loop destroys the window, a timer
    // still running could tick on it.
    forms.unload(u"Form8");
    QVERIFY(toast);
    QCOMPARE(toast->Notify, u"false"_s);
    QVERIFY(!toast->Timer1->isActive());
    QVERIFY(!toast->Timer2->isActive());
    QVERIFY(!toast->Timer3->isActive());
    QVERIFY(!toast->isVisible());
    QVERIFY(!forms.isLoaded(u"Form8"));
    QTRY_VERIFY(toast.isNull());

    // The next toast is a new window with a new cycle.
    Form8& next = forms.form8();
    QCOMPARE(next.Notify, u"true"_s);
    QCOMPARE(next.windowOpacity(), 0.0);
    QVERIFY(next.Timer2->isActive());
}

void TestWindows::errorDialogTexts() {
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    Dialog& dialog = forms.dialog();
    QCOMPARE(dialog.windowTitle(), u"Lyravo - An Error Has Occured"_s);
    QCOMPARE(dialog.Label1->text(), u"An Error Has Occured."_s);
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
}

// Texts from the page and from links reach these labels: markup in them is shown as it is.
void TestWindows::messageLabelsShowMarkupAsText_data() {
    QTest::addColumn<QString>("label");
    QTest::newRow("toast") << u"toast"_s;
    QTest::newRow("error dialog message") << u"error message"_s;
    QTest::newRow("error dialog detail") << u"error detail"_s;
    QTest::newRow("loading window") << u"loading"_s;
}

void TestWindows::messageLabelsShowMarkupAsText() {
    QFETCH(QString, label);
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    const QString markup = u"<b>bold</b> <img src=\"x.png\"> &amp;"_s;
    QLabel* shown = nullptr;
    // The toast is first filled through showMessage(), which must not switch the label to another
    // format. The other labels are set directly.
    if (label == u"toast"_s) {
        forms.form8().showMessage(markup);
        shown = forms.form8().Label1;
    } else if (label == u"loading"_s) {
        shown = forms.form4().Label1;
    } else {
        shown = label == u"error message"_s ? forms.dialog().Label1 : forms.dialog().Label2;
    }
    shown->setText(markup);
    // This is the check that counts: text() returns the markup unchanged in other formats as well.
    // With QLabel's default, AutoText, the same string would be drawn as rich text.
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    QCOMPARE(shown->text(), markup);
}

void TestWindows::supportButtonOpensSupportPage_data() {
    QTest::addColumn<QByteArray>("installIni");
    QTest::addColumn<QString>("opened");
    QTest::newRow("built-in site") << QByteArray() << u"http://127.0.0.1:8470/support.php"_s;
    QTest::newRow("site of the installation")
        << QByteArray("[servers]\r\nsite=https://site.test\r\n")
        << u"https://site.test/support.php"_s;
}

void TestWindows::supportButtonOpensSupportPage() {
    QFETCH(QByteArray, installIni);
    QFETCH(QString, opened);
    test::TestProgramFolder folder;
    // An empty value means no install.ini, and then the built-in site is expected. The file has to
    // be there before Forms is created.
    if (!installIni.isEmpty())
        folder.write(u"install.ini"_s, installIni);
    test::FakePlatform platform;
    Forms forms(platform.services());
    QSignalSpy ended(&forms, &Forms::allUnloaded);
    Dialog& dialog = forms.dialog();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QTest::mouseClick(dialog.Image18, Qt::LeftButton);
    QCOMPARE(platform.shell.opened, QStringList{opened});
    // Opening the support page leaves the dialog as it was: still loaded, still visible, and no
    // end of the program announced.
    QVERIFY(forms.isLoaded(u"Dialog"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(ended.count(), 0);
}

// Two rules are told apart here. The error dialog's close picture unloads every window, whatever
// was loaded before or after it. The loading window's one unloads the others but leaves an error
// dialog standing, and then the program has not ended.
void TestWindows::closeButtonsEndTheProgram_data() {
    QTest::addColumn<QStringList>("windows"); // loaded in this order
    QTest::addColumn<QString>("clicked");     // the window whose close picture is clicked
    QTest::addColumn<QStringList>("remaining");

    QTest::newRow("error dialog alone") << QStringList{u"Dialog"_s} << u"Dialog"_s << QStringList();
    QTest::newRow("error dialog over every window")
        << QStringList{u"frmMain"_s, u"Form4"_s, u"Form8"_s, u"Dialog"_s, u"Console"_s}
        << u"Dialog"_s << QStringList();
    QTest::newRow("loading window with the main window")
        << QStringList{u"frmMain"_s, u"Form4"_s} << u"Form4"_s << QStringList();
    QTest::newRow("loading window loaded first")
        << QStringList{u"Form4"_s, u"frmMain"_s, u"Form6"_s} << u"Form4"_s << QStringList();
    QTest::newRow("loading window leaves the error dialog")
        << QStringList{u"frmMain"_s, u"Dialog"_s, u"Form4"_s} << u"Form4"_s
        << QStringList{u"Dialog"_s};
}

void TestWindows::closeButtonsEndTheProgram() {
    QFETCH(QStringList, windows);
    QFETCH(QString, clicked);
    QFETCH(QStringList, remaining);
    test::TestProgramFolder folder;
    folder.addSkin(u"default"_s);
    test::FakePlatform platform;
    Forms forms(platform.services());
    QSignalSpy ended(&forms, &Forms::allUnloaded);
    for (const QString& name : std::as_const(windows))
        loadWindow(forms, name);
    // Stays null when the row has no main window. Calling forms.main() in that case would load one
    // and change the list that is checked below.
    QPointer<frmMain> main;
    if (windows.contains(u"frmMain"_s))
        main = &forms.main();

    QWidget& window = loadWindow(forms, clicked);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ClickableLabel* closePicture =
        clicked == u"Dialog" ? forms.dialog().Image2 : forms.form4().Image2;
    QTest::mouseClick(closePicture, Qt::LeftButton);

    QCOMPARE(loadedNames(forms), remaining);
    // allUnloaded tells that the last window has gone, so it comes once when nothing remains and
    // not at all while the error dialog is still loaded.
    QCOMPARE(ended.count(), remaining.isEmpty() ? 1 : 0);
    // The window object outlives its unload until the event loop runs, so its state can be read
    // right after the click.
    if (main) {
        QVERIFY2(main->isUnloaded(), "the main window's own unload ran");
        QVERIFY(!main->isVisible());
    }
    // Nothing more is announced once the windows are destroyed.
    QTRY_VERIFY(!main);
    QCOMPARE(ended.count(), remaining.isEmpty() ? 1 : 0);
}

void TestWindows::taskbarWindowIsOffScreen() {
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    Form6& taskbar = forms.form6();
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);

    QCOMPARE(taskbar.windowTitle(), u"Lyravo Player"_s);
    // With its corner at or beyond the screen's width and height, no part of the window reaches
    // into the area that starts at 0,0 and has the screen's size.
    QVERIFY(taskbar.x() >= screen->size().width());
    QVERIFY(taskbar.y() >= screen->size().height());
}

void TestWindows::taskbarStateDrivesMainWindow_data() {
    QTest::addColumn<QString>("miniplayer");
    QTest::addColumn<bool>("follows");
    QTest::newRow("normal player") << u"false"_s << true;
    QTest::newRow("mini player keeps its own state") << u"true"_s << false;
    // The flag is text and is compared without regard to case, so "TRUE" counts as a mini player
    // too.
    QTest::newRow("mini player flag in capitals") << u"TRUE"_s << false;
}

void TestWindows::taskbarStateDrivesMainWindow() {
    QFETCH(QString, miniplayer);
    QFETCH(bool, follows);
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    frmMain& main = forms.main();
    main.miniplayer = miniplayer;
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    Form6& taskbar = forms.form6();
    taskbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&taskbar));

    // Minimizing the taskbar window hides the main window and restoring it shows it again, unless
    // the mini player is on. The state change arrives as an event, hence processEvents().
    taskbar.setWindowState(Qt::WindowMinimized);
    QCoreApplication::processEvents();
    QCOMPARE(main.isVisible(), !follows);

    // Brings both cases to the same start. A main window that does not follow was still visible,
    // and without this the check below could not tell "left alone" from "shown again".
    main.hide();
    taskbar.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    QCOMPARE(main.isVisible(), follows);
    if (follows)
        QVERIFY(!main.isMinimized());
}

void TestWindows::closingTaskbarWindowEndsTheProgram() {
    test::TestProgramFolder folder;
    folder.addSkin(u"default"_s);
    test::FakePlatform platform;
    Forms forms(platform.services());
    QSignalSpy ended(&forms, &Forms::allUnloaded);
    QPointer<frmMain> main = &forms.main();
    main->load();
    main->show();
    forms.form8();
    Form6& taskbar = forms.form6();
    taskbar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&taskbar));

    // Closing this one window unloads the toast and the main window as well. The signal count is
    // taken twice, so that a second announcement during the destruction of the main window would
    // be noticed.
    taskbar.close();
    QVERIFY(forms.loadedWindows().isEmpty());
    QVERIFY(main);
    QVERIFY2(main->isUnloaded(), "the main window's own unload ran");
    QCOMPARE(ended.count(), 1);
    QTRY_VERIFY(!main);
    QCOMPARE(ended.count(), 1);
}

void TestWindows::consoleRunsTypedScript_data() {
    QTest::addColumn<int>("key"); // 0: the Submit button
    QTest::addColumn<bool>("pressToo");
    QTest::addColumn<bool>("runs");
    QTest::newRow("Submit clicked") << 0 << false << true;
    // The script runs on the release of the key. The row with press and release makes sure that
    // the press does not run it a second time.
    QTest::newRow("Return released") << int(Qt::Key_Return) << false << true;
    QTest::newRow("keypad Enter released") << int(Qt::Key_Enter) << false << true;
    QTest::newRow("Return pressed and released runs once") << int(Qt::Key_Return) << true << true;
    QTest::newRow("other key released") << int(Qt::Key_Space) << false << false;
}

void TestWindows::consoleRunsTypedScript() {
    QFETCH(int, key);
    QFETCH(bool, pressToo);
    QFETCH(bool, runs);
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    forms.main();
    Console& console = forms.console();
    QCOMPARE(console.windowTitle(), u"Lyravo Console"_s);
    QCOMPARE(console.Command1->text(), u"Submit"_s);
    console.show();
    QVERIFY(QTest::qWaitForWindowExposed(&console));

    // Typed as it is: quotes, backslashes and all.
    const QString typed = uR"(alert('it\'s "here"'); x = 1 \ 2)"_s;
    console.Text1->setText(typed);
    if (key == 0)
        QTest::mouseClick(console.Command1, Qt::LeftButton);
    else if (pressToo)
        QTest::keyClick(console.Text1, Qt::Key(key));
    else
        QTest::keyRelease(console.Text1, Qt::Key(key));

    // The page must get the text unchanged, with no escaping, and the text stays in the box
    // afterwards.
    QCOMPARE(platform.browser().fakePage.scripts, runs ? QStringList{typed} : QStringList());
    QCOMPARE(console.Text1->text(), typed);
    QVERIFY(forms.isLoaded(u"Console"));
}

// The rows pin down the steps: drop apostrophes, keep what follows the last slash, cut at the last
// dot, turn %20 into a blank. For a host alone, "a.org" follows the last slash and is cut to "a".
// A dot before the last slash does not count, so "v1.2/track" gives "track".
void TestWindows::openUrlTitle_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::newRow("encoded blanks") << u"http://a.org/music/My%20Song.mp3"_s << u"My Song"_s;
    QTest::newRow("apostrophe removed") << u"http://a.org/it's.flv"_s << u"its"_s;
    QTest::newRow("apostrophes without slash") << u"rock'n'roll"_s << u"rocknroll"_s;
    QTest::newRow("no slash, no dot") << u"noslashes"_s << u"noslashes"_s;
    QTest::newRow("only the last dot") << u"a.b.c"_s << u"a.b"_s;
    QTest::newRow("nothing after the last slash") << u"http://a.org/dir/"_s << QString();
    QTest::newRow("dot only before the last slash") << u"http://a.org/v1.2/track"_s << u"track"_s;
    QTest::newRow("host only") << u"http://a.org"_s << u"a"_s;
    QTest::newRow("leading dot") << u"http://a.org/.mp3"_s << QString();
    QTest::newRow("other escapes stay") << u"http://a.org/a%2Bb+c%20d.mp3"_s << u"a%2Bb+c d"_s;
    QTest::newRow("backslash is no separator") << u"http://a.org/x\\y.mp3"_s << u"x\\y"_s;
    QTest::newRow("apostrophe before the last slash") << u"http://a.org/it's/x.mp3"_s << u"x"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestWindows::openUrlTitle() {
    QFETCH(QString, address);
    QFETCH(QString, title);
    // The namespace is needed: within this class the plain name would find the test slot itself.
    QCOMPARE(lyravo::openUrlTitle(address), title);
}

void TestWindows::openUrlScript_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("script");
    const QString song = u"http://a.org/music/My%20Song.mp3"_s;
    // Only the exact text "open" plays. Any other mode, such as "Open", "open " or an empty one,
    // adds to the playlist, as the next rows show.
    QTest::newRow("open plays")
        << u"open"_s << song
        << u"updateSongName('My Song'); loadNewVideo('http://a.org/music/My%20Song.mp3')"_s;
    QTest::newRow("add adds")
        << u"add"_s << song << u"addPlaylistFile('My Song', 'http://a.org/music/My%20Song.mp3')"_s;
    QTest::newRow("Open in capitals adds")
        << u"Open"_s << song << u"addPlaylistFile('My Song', 'http://a.org/music/My%20Song.mp3')"_s;
    QTest::newRow("no mode adds")
        << QString() << song << u"addPlaylistFile('My Song', 'http://a.org/music/My%20Song.mp3')"_s;
    QTest::newRow("open with a blank adds")
        << u"open "_s << song
        << u"addPlaylistFile('My Song', 'http://a.org/music/My%20Song.mp3')"_s;
    QTest::newRow("apostrophe kept in the address")
        << u"open"_s << u"http://a.org/it's.flv"_s
        << uR"(updateSongName('its'); loadNewVideo('http://a.org/it\'s.flv'))"_s;
    QTest::newRow("backslashes doubled")
        << u"add"_s << u"http://a.org/x\\y.mp3"_s
        << uR"(addPlaylistFile('x\\y', 'http://a.org/x\\y.mp3'))"_s;
    QTest::newRow("line ends written as escapes")
        << u"open"_s << u"http://a.org/a\r\nb.mp3"_s
        << uR"(updateSongName('a\r\nb'); loadNewVideo('http://a.org/a\r\nb.mp3'))"_s;
    QTest::newRow("quote and backslash together")
        << u"add"_s << u"x\\'); evil('"_s
        << uR"(addPlaylistFile('x\\); evil(', 'x\\\'); evil(\''))"_s;
    // %41 does not become A, and blanks, accents and double quotes pass unchanged, since the
    // script's strings stand in single quotes. The title is cut at the last dot, so the query goes
    // with the extension.
    QTest::newRow("neither encoded nor decoded")
        << u"open"_s << u"http://a.org/é ü+%41.ogg?q=1&r=\"2\""_s
        << u"updateSongName('é ü+%41'); loadNewVideo('http://a.org/é ü+%41.ogg?q=1&r=\"2\"')"_s;
    QTest::newRow("empty address")
        << u"open"_s << QString() << u"updateSongName(''); loadNewVideo('')"_s;
}

void TestWindows::openUrlScript() {
    QFETCH(QString, mode);
    QFETCH(QString, address);
    QFETCH(QString, script);
    QCOMPARE(lyravo::openUrlScript(mode, address), script);
}

void TestWindows::openUrlWindowGoes_data() {
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("script");
    const QString open = u"Open URL..."_s;
    const QString add = u"Add URL..."_s;
    // Expected for the address typed below. Its two single backslashes appear doubled, and the
    // apostrophe is escaped in the address but absent from the title.
    const QString played =
        uR"(updateSongName('its a \\ b'); loadNewVideo('http://a.org/x\\y/it\'s a \\ b.mp3'))"_s;
    const QString added =
        uR"(addPlaylistFile('its a \\ b', 'http://a.org/x\\y/it\'s a \\ b.mp3'))"_s;
    QTest::newRow("open, Go clicked") << false << false << open << u"open"_s << played;
    QTest::newRow("add, Go clicked") << true << false << add << u"add"_s << added;
    QTest::newRow("open, Enter in the box") << false << true << open << u"open"_s << played;
}

void TestWindows::openUrlWindowGoes() {
    QFETCH(bool, add);
    QFETCH(bool, byEnter);
    QFETCH(QString, caption);
    QFETCH(QString, mode);
    QFETCH(QString, script);
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    frmMain& main = forms.main();
    if (add)
        addUrl(main, {});
    else
        openUrl(main, {});

    // Checked before form9() is called, as that call would itself load the window.
    QVERIFY(forms.isLoaded(u"Form9"));
    Form9& window = forms.form9();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), caption);
    QCOMPARE(window.mode, mode);
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The apostrophe is removed from the title only; the address arrives as typed.
    window.Text1->setText(uR"(http://a.org/x\y/it's a \ b.mp3)"_s);
    if (byEnter)
        QTest::keyClick(window.Text1, Qt::Key_Return);
    else
        QTest::mouseClick(window.Command1, Qt::LeftButton);

    QCOMPARE(platform.browser().fakePage.scripts, QStringList{script});
    // Going closes the URL window, so it is not used after this point. The main window, whose page
    // got the script, stays loaded.
    QVERIFY(!forms.isLoaded(u"Form9"));
    QVERIFY(forms.isLoaded(u"frmMain"));
}

void TestWindows::forceForeRestoresAndActivates() {
    QWidget window;
    window.showMinimized();
    // A minimized window may never be exposed, and then the wait runs out. Being minimized is
    // therefore accepted as well.
    QVERIFY(QTest::qWaitForWindowExposed(&window) || window.isMinimized());
    QVERIFY(ForceFore(window));
    QVERIFY(!window.isMinimized());
    QVERIFY(window.isVisible());
    QVERIFY(window.isActiveWindow());
    // A second call on the active window must also report success.
    QVERIFY(ForceFore(window)); // already in front
}

QTEST_MAIN(TestWindows)
#include "tst_windows.moc"

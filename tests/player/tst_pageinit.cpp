/*
 * Drives the player's start against a fake page and fake platform services and checks what follows
 * when a page finishes loading. Each test builds a fresh test::StartedPlayer, prepares its program
 * folder or page, and only then calls completePage, since the files have to be in place when the
 * initialisation runs. Results are read back from the page's log, the set of loaded forms, the
 * main form's fields and the fake shell. A function ending in _data supplies the rows for the test
 * of the same name, which runs once per row.
 */
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Dialog.h"
#include "player/windows/Form6.h"
#include "tests/support/playerfixture.h"

#include <QFile>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Both values must reappear in the writes that signInPage expects, so a change here has to be made
// there too.
const QByteArray kSiteSettings = "[site]\r\ntxt1=aaaa\r\ntxt2=bbbb\r\n";

} // namespace

class TestPageInit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initialisesThePageInOrder();
    void aboutBlankChangesNothing();
    void signInPage_data();
    void signInPage();
    void foreignPageFailsTheStart_data();
    void foreignPageFailsTheStart();
    void runsPlugins_data();
    void runsPlugins();
    void laterLoadsRepeatEverything();
};

// b.lyv is written before A.lyv, yet pluginA() is expected first: plug-ins run in name order, not
// in the order the files were created.
void TestPageInit::initialisesThePageInOrder() {
    test::StartedPlayer player;
    player.folder.write(u"My Lyravo Playlists/playlist.lyv"_s, "one\ttwo\r\n");
    player.folder.write(u"skins/default/language.ini"_s, "setLanguage('en')");
    player.folder.write(u"Plugins/b.lyv"_s, "pluginB()");
    player.folder.write(u"Plugins/A.lyv"_s, "pluginA()");
    player.folder.write(u"Plugins/tool.exe"_s, "");

    player.completePage();

    // Comparing the whole log pins the order as well as the calls: an extra, missing or moved step
    // fails. The playlist text must arrive with its tab and CR LF unchanged.
    QCOMPARE(player.page().log, (QStringList{
                                    u"run loadHandler()"_s,
                                    u"write player/playlistdata=one\ttwo\r\n"_s,
                                    u"run createPlaylist1()"_s,
                                    u"run defaultPlaymode()"_s,
                                    u"run pluginA()"_s,
                                    u"run pluginB()"_s,
                                    u"run checkPlayerSize()"_s,
                                    u"run setLanguage('en')"_s,
                                    u"run languageSet()"_s,
                                    // the first display lays the frame out
                                    u"run checkPlayerSize()"_s,
                                    u"run checkFlash()"_s,
                                }));
    frmMain& main = player.main();
    QVERIFY(main.Timer1->isActive());
    QCOMPARE(player.forms.sLock, u"true"_s);
    QCOMPARE(main.Skin, main.playerskin);
    QCOMPARE(main.langfile, u"setLanguage('en')"_s);
    // Only the program is listed; the two .lyv files went to the page as scripts instead.
    QCOMPARE(main.pluginList(), QStringList{u"tool.exe"_s});
    QCOMPARE(player.platform.shell.started.size(), 1);
    QCOMPARE(player.platform.shell.started[0].program, player.folder.file(u"Plugins/tool.exe"_s));
    QVERIFY(!player.forms.isLoaded(u"frmSplashscreen"));
    QVERIFY(!player.forms.isLoaded(u"Form4"));
    QVERIFY(player.forms.form6().isVisible());
    QVERIFY(main.isVisible());
    // A widget without a mask returns an empty region, so this shows that the window has been
    // given a shape.
    QVERIFY(!main.mask().isEmpty());
}

// A blank page must leave the start waiting: splash screen still loaded, main form hidden, timer
// off. The capitals in the address show that it is matched without regard to case.
void TestPageInit::aboutBlankChangesNothing() {
    test::StartedPlayer player;
    player.completePage(u"ABOUT:blank"_s);
    QVERIFY(player.page().log.isEmpty());
    QVERIFY(!player.main().Timer1->isActive());
    QCOMPARE(player.forms.sLock, u"false"_s);
    QVERIFY(player.forms.isLoaded(u"frmSplashscreen"));
    QVERIFY(!player.main().isVisible());
}

// The sign-in values go only to the web site's own page titled "Lyravo.com".
void TestPageInit::signInPage_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("signsIn");
    QTest::addColumn<bool>("starts"); // the page is initialised as the player page
    // The origin of the document that receives the values; empty: the page's own.
    QTest::addColumn<QString>("documentOrigin");

    const QString site = u"http://127.0.0.1:8470/login.php"_s;
    const QString own = u"http://127.0.0.1:8470"_s;
    QTest::newRow("web site page") << site << u"Lyravo.com"_s << true << false << own;
    QTest::newRow("title in other case") << site << u"LYRAVO.COM"_s << true << false << own;
    // Port 84701 begins with the digits 8470, so a plain comparison of the address's beginning
    // would take this page for the web site's own.
    QTest::newRow("foreign page with the title")
        << u"http://127.0.0.1:84701/login.php"_s << u"Lyravo.com"_s << false << false << own;
    // The host begins with the site's host but continues after it, so the host has to be compared
    // as a whole.
    QTest::newRow("look-alike host")
        << u"http://127.0.0.1.example.net/"_s << u"Lyravo.com"_s << false << false << own;
    // Without the expected title the page gets no sign-in values and is initialised as the player
    // page, so the main form stays loaded.
    QTest::newRow("web site page with another title")
        << site << u"Lyravo"_s << false << true << own;
    // Address and title both fit, but the document has another origin by the time the values are
    // written. The origin is therefore checked again at the moment of writing.
    QTest::newRow("foreign document arrived before the typing")
        << site << u"Lyravo.com"_s << false << false << u"http://evil.example"_s;
}

// Three outcomes are told apart: the values were typed, they were not attempted, or they were
// attempted and refused by the page.
void TestPageInit::signInPage() {
    QFETCH(QString, url);
    QFETCH(QString, title);
    QFETCH(bool, signsIn);
    QFETCH(bool, starts);
    QFETCH(QString, documentOrigin);
    test::StartedPlayer player(kSiteSettings);
    player.page().pageTitle = title;
    player.page().documentOrigin = documentOrigin;
    player.completePage(url);

    const QStringList signIn{u"write form/txt1=aaaa"_s, u"write form/txt2=bbbb"_s,
                             u"click form/txt3"_s};
    if (signsIn) {
        // The log holds nothing but the two writes and the click, so the player initialisation did
        // not run on the sign-in page, and the start is still waiting behind the splash screen.
        QCOMPARE(player.page().log, signIn);
        QVERIFY(!player.main().Timer1->isActive());
        QVERIFY(!player.main().isVisible());
        QVERIFY(player.forms.isLoaded(u"frmSplashscreen"));
    } else if (player.page().refused.isEmpty()) {
        QVERIFY(!player.page().log.contains(signIn[0]));
        // Exactly one of the two forms remains: the main form when the page was accepted, the
        // error dialog when it was not.
        QCOMPARE(player.forms.isLoaded(u"frmMain"), starts);
        QCOMPARE(player.forms.isLoaded(u"Dialog"), !starts);
    } else {
        // All three steps were tried and turned away. The empty log shows that none of them
        // reached the page and that no initialisation followed.
        QCOMPARE(player.page().refused, signIn);
        QVERIFY(player.page().log.isEmpty());
    }
}

// Anything but the player server ends the start before the page gets the playlist or the
// command channel polls it; the error dialog stays as the only window.
void TestPageInit::foreignPageFailsTheStart_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("fails");

    QTest::newRow("foreign site") << u"https://example.org/"_s << true;
    QTest::newRow("browser error page") << u"chrome-error://chromewebdata/"_s << true;
    QTest::newRow("longer port") << u"http://127.0.0.1:84701/v2/index.php"_s << true;
    // Scheme and path differ from the usual spelling only in case, and the page still counts as
    // the player server.
    QTest::newRow("server in capitals") << u"HTTP://127.0.0.1:8470/V2/INDEX.PHP"_s << false;
}

void TestPageInit::foreignPageFailsTheStart() {
    QFETCH(QString, url);
    QFETCH(bool, fails);
    test::StartedPlayer player;
    // Fetched before the page completes, because a failed start unloads frmMain. The last check
    // reads the timer through this pointer, so the timer object must outlive that unloading.
    QTimer* timer = player.main().Timer1;
    player.completePage(url);

    QCOMPARE(player.forms.isLoaded(u"Dialog"), fails);
    QCOMPARE(player.forms.isLoaded(u"frmMain"), !fails);
    QVERIFY(!player.forms.isLoaded(u"frmSplashscreen"));
    QVERIFY(!player.forms.isLoaded(u"Form4"));
    if (fails) {
        QVERIFY(player.forms.dialog().isVisible());
        QCOMPARE(player.forms.loadedWindows().size(), 1);
        QVERIFY(!player.page().scripts.contains(u"loadHandler()"_s));
        QVERIFY(!timer->isActive());
    }
}

void TestPageInit::runsPlugins_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<QStringList>("scripts"); // plug-in scripts run, in order
    QTest::addColumn<QStringList>("listed");  // plug-in programs listed

    QTest::newRow("endings in any case")
        << QStringList{u"a.LYV"_s, u"b.Exe"_s, u"c.lyv"_s} << true
        << QStringList{u"script a.LYV"_s, u"script c.lyv"_s} << QStringList{u"b.Exe"_s};
    QTest::newRow("other files ignored")
        << QStringList{u"notes.txt"_s, u"logo.png"_s, u"x.lyv.bak"_s} << true << QStringList()
        << QStringList();
    // The last three letters decide, with or without a dot: toolexe is started as a program and
    // scriptlyv is run as a script.
    QTest::newRow("ending without a dot")
        << QStringList{u"toolexe"_s, u"scriptlyv"_s} << true << QStringList{u"script scriptlyv"_s}
        << QStringList{u"toolexe"_s};
    // A program that does not start is left out of the list, but it does not stop the plug-ins
    // after it or keep the main form from showing.
    QTest::newRow("program that fails to start")
        << QStringList{u"broken.exe"_s, u"z.lyv"_s} << false << QStringList{u"script z.lyv"_s}
        << QStringList();
    QTest::newRow("no plug-ins") << QStringList() << true << QStringList() << QStringList();
}

void TestPageInit::runsPlugins() {
    QFETCH(QStringList, files);
    QFETCH(bool, startSucceeds);
    QFETCH(QStringList, scripts);
    QFETCH(QStringList, listed);
    test::StartedPlayer player;
    // Each file contains "script " and its own name, so the text that reaches the page tells which
    // file it came from.
    for (const QString& name : files)
        player.folder.write(u"Plugins/"_s + name, u"script "_s.toUtf8() + name.toUtf8());
    player.platform.shell.startSucceeds = startSucceeds;
    player.completePage();

    QStringList ran;
    for (const QString& script : std::as_const(player.page().scripts)) {
        if (script.startsWith(u"script "_s))
            ran.append(script);
    }
    QCOMPARE(ran, scripts);
    QCOMPARE(player.main().pluginList(), listed);
    QVERIFY(player.main().isVisible());
}

// Every page load repeats the whole initialisation; a missing language script keeps the
// text read before, and programs started again are listed again.
void TestPageInit::laterLoadsRepeatEverything() {
    test::StartedPlayer player;
    player.folder.write(u"skins/default/language.ini"_s, "lang()");
    player.folder.write(u"Plugins/tool.exe"_s, "");
    player.completePage();
    // With the file gone, the second load can only run lang() from the text kept since the first.
    QFile::remove(player.folder.file(u"skins/default/language.ini"_s));
    // Clearing the log makes the counts below cover the second load alone; a count of 1 then means
    // the step was repeated once.
    player.page().log.clear();
    player.completePage();

    QCOMPARE(player.page().log.count(u"run lang()"_s), 1);
    QCOMPARE(player.page().log.count(u"write player/playlistdata="_s), 1); // no store yet
    QCOMPARE(player.page().log.count(u"run createPlaylist1()"_s), 1);
    // The list is added to and not reset, so two loads leave the same program in it twice.
    QCOMPARE(player.main().pluginList(), (QStringList{u"tool.exe"_s, u"tool.exe"_s}));
}

// Builds a full QApplication, which the windows in these tests need.
QTEST_MAIN(TestPageInit)
#include "tst_pageinit.moc"

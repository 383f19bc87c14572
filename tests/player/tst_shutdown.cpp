/*
 * A player is started on a temporary program folder with fake processes and a fake page, brought
 * into some state and then closed, and what is left on disk and in memory is compared. Closing the
 * main window saves the settings and the playlist, ends started plug-ins and unloads the windows,
 * after which Forms emits allUnloaded. The window mode, the page's address and the document's
 * origin decide which of these savings take place. Page fields and main window members have to be
 * set before the close, since they are read during it.
 */
#include "platform/protectedvalue.h"
#include "player/bridge/mediaserving.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Chat.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/songtitle.h"
#include "tests/support/playerfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// The key old is unknown to the player, so its presence afterwards tells whether the file was
// rewritten: a normal save drops it, and an untouched file still has it.
const QByteArray kSettings = "[settings]\r\nskin=default\r\nwidth=11970\r\nheight=7170\r\n"
                             "old=gone\r\n[twitter]\r\nusername=ann\r\n"
                             "[client]\r\ntoken=0123\r\n[site]\r\ntxt1=a\r\n";

// Two plug-in programs of the same name started by two page loads.
void startPluginTwice(test::StartedPlayer& player) {
    player.folder.write(u"Plugins/tool.exe"_s, "");
    // Three processes share the name, differing in case, but the two page loads make two plug-in
    // entries. Ending 10 and 11 and sparing 12 therefore shows one process ended per entry, with
    // the case ignored.
    player.platform.processes.running = {
        {10, u"tool.exe"_s}, {11, u"TOOL.EXE"_s}, {12, u"tool.exe"_s}};
    player.completePage();
    player.completePage();
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalCloseSavesEverything();
    void otherModesKeepSettings_data();
    void otherModesKeepSettings();
    void emptyPlaylistKeepsStore();
    void onlyThePlayerDocumentReplacesStore_data();
    void onlyThePlayerDocumentReplacesStore();
    void closeBeforeThePageLoaded();
    void findNeverLoads();
    void windowsAreNamedAfterTheirClass_data();
    void windowsAreNamedAfterTheirClass();
    void noWindowIsMadeOnceClosing();
    void mediaRequestAfterTheCloseGetsNothing();
};

// Looking a window up leaves the loaded windows as they are.
void TestShutdown::findNeverLoads() {
    test::StartedPlayer player;
    const QList<QWidget*> before = player.forms.loadedWindows();
    QVERIFY(!player.forms.find<Form8>());
    QVERIFY(!player.forms.find<Chat>());
    // The list is compared after both lookups, so a window created merely by being looked for
    // would show up here.
    QCOMPARE(player.forms.loadedWindows(), before);
    QVERIFY(!player.forms.isLoaded(u"Form8"));

    Form8* toast = player.forms.open<Form8>();
    QVERIFY(toast);
    QCOMPARE(player.forms.find<Form8>(), toast);
    // Opening a window that is already loaded gives back the same object, so callers may open it
    // repeatedly without making a second one.
    QCOMPARE(player.forms.open<Form8>(), toast);
    QCOMPARE(player.forms.find<frmMain>(), &player.main());
}

// Windows are also looked up by text, as in isLoaded(u"Form8"), so the name derived from the class
// has to equal the text used there, including its case.
void TestShutdown::windowsAreNamedAfterTheirClass_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("loadedName");
    QTest::newRow("main window") << Forms::nameOf(frmMain::staticMetaObject) << u"frmMain"_s;
    QTest::newRow("taskbar window") << Forms::nameOf(Form6::staticMetaObject) << u"Form6"_s;
    QTest::newRow("chat") << Forms::nameOf(Chat::staticMetaObject) << u"Chat"_s;
    QTest::newRow("radio") << Forms::nameOf(songtitle::staticMetaObject) << u"songtitle"_s;
}

void TestShutdown::windowsAreNamedAfterTheirClass() {
    QFETCH(QString, name);
    QFETCH(QString, loadedName);
    QCOMPARE(name, loadedName);
}

// From the main window's unload on, a request that would open a window opens none.
void TestShutdown::noWindowIsMadeOnceClosing() {
    test::StartedPlayer player;
    player.completePage();
    QVERIFY(!player.forms.isClosing());
    // A spy counts from its creation on, so it has to exist before the close, during which the
    // signal is sent.
    QSignalSpy ended(&player.forms, &Forms::allUnloaded);

    player.main().close();

    QVERIFY(player.forms.isClosing());
    QCOMPARE(ended.size(), 1);
    // Even the main window is refused now. Code that opens a window has to expect null once
    // closing has begun, which isClosing tells.
    QVERIFY(!player.forms.open<frmMain>());
    QVERIFY(!player.forms.open<Form8>());
    QVERIFY(!player.forms.open<Chat>());
    QVERIFY(player.forms.loadedWindows().isEmpty());
}

void TestShutdown::mediaRequestAfterTheCloseGetsNothing() {
    test::StartedPlayer player;
    player.completePage();
    const QString file = player.folder.file(u"a.mp3"_s);
    player.folder.write(u"a.mp3"_s, "ID3");
    player.main().mediaGrants.grantFile(file);
    // The slashes are left out of the percent encoding, so the path keeps its shape inside the URL
    // while other special characters are escaped.
    const QUrl url(u"lyravo-media:"_s + QString::fromUtf8(QUrl::toPercentEncoding(file, "/")));
    const QUrl initiator(test::StartedPlayer::playerPage());
    // The same request succeeds while the player is open. Without this check, the empty answer
    // after the close could just as well come from a wrong URL or a grant that never took effect.
    QCOMPARE(handedOverFile(player.forms, url, initiator), file);

    player.main().close();

    QVERIFY(handedOverFile(player.forms, url, initiator).isEmpty());
    // The grants belong to the main window, so a late request could bring that window back by
    // opening it to ask. It must find nothing and load nothing.
    QVERIFY(!player.forms.isLoaded(u"frmMain"));
    QVERIFY(player.forms.loadedWindows().isEmpty());
}

void TestShutdown::normalCloseSavesEverything() {
    test::StartedPlayer player(kSettings);
    startPluginTwice(player);
    frmMain& main = player.main();
    main.playerhq = u"1"_s;
    main.playersync = u"s"_s;
    main.autotweet = u"on"_s;
    main.twitterpassword = u"secret"_s;
    // The fake page keys its fields by a pair of names, and the close takes the playlist from this
    // one. The text has no line end after "b"; the stored file gains one.
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, u"a\r\nb"_s);
    QSignalSpy ended(&player.forms, &Forms::allUnloaded);

    main.close();

    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "a\r\nb\r\n");
    const QByteArray settings = player.folder.read(u"settings.lyv"_s);
    // The comparison stops at the password's prefix because the sealed text after it is not known
    // beforehand. The user name, skin and sizes were not set in this test: they come from the file
    // read at the start and have to survive until the close.
    QVERIFY(settings.startsWith("[settings]\r\nwidth=11970\r\nheight=7170\r\nskin=default\r\n"
                                "hq=1\r\nsync=s\r\n[twitter]\r\nautotweet=on\r\nusername=ann\r\n"
                                "password=lyvprot1:"));
    QVERIFY(settings.contains("[client]\r\ntoken=0123\r\n[site]\r\ntxt1=a\r\n"));
    QVERIFY(!settings.contains("old=gone"));
    // The password may not stand in plain text anywhere in the file, not just in its own line.
    QVERIFY(!settings.contains("secret"));
    // Each entry ends the first process of its name.
    QCOMPARE(player.platform.processes.terminated, (QList<qint64>{10, 11}));
    QVERIFY(player.forms.loadedWindows().isEmpty());
    QCOMPARE(ended.count(), 1);
}

// Maximised, mini player and full screen leave the settings and the plug-ins alone.
void TestShutdown::otherModesKeepSettings_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<QString>("value");

    // The flags are text, and the three rows spell "true" differently, so the close has to compare
    // them without regard to case.
    QTest::newRow("maximised") << u"maximize"_s << u"true"_s;
    QTest::newRow("mini player") << u"miniplayer"_s << u"TRUE"_s;
    QTest::newRow("full screen") << u"fullscreenb"_s << u"True"_s;
}

void TestShutdown::otherModesKeepSettings() {
    QFETCH(QString, flag);
    QFETCH(QString, value);
    test::StartedPlayer player(kSettings);
    // The plug-ins are started so that the empty list of ended processes below means something:
    // there were processes that a normal close would have ended.
    startPluginTwice(player);
    frmMain& main = player.main();
    if (flag == u"maximize")
        main.maximize = value;
    else if (flag == u"miniplayer")
        main.miniplayer = value;
    else
        main.fullscreenb = value;
    // This value differs from anything in the file, so a save of the settings would be visible.
    // The playlist is still written in these modes.
    main.playerhq = u"changed"_s;
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, u"list"_s);

    main.close();

    QCOMPARE(player.folder.read(u"settings.lyv"_s), kSettings);
    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "list\r\n");
    QVERIFY(player.platform.processes.terminated.isEmpty());
    QVERIFY(player.forms.loadedWindows().isEmpty());
}

// An empty playlist field counts as nothing to save, so the close leaves the stored list as it is
// instead of emptying it.
void TestShutdown::emptyPlaylistKeepsStore() {
    test::StartedPlayer player(kSettings);
    player.folder.write(u"My Lyravo Playlists/playlist.lyv"_s, "kept\r\n");
    player.completePage();
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, QString());
    player.main().close();
    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "kept\r\n");
}

// Two things have to agree before the store is replaced: the address shown and the origin of the
// document under it. The last row has the player's address with a foreign origin and still keeps
// "kept", so checking the address alone would not be enough.
void TestShutdown::onlyThePlayerDocumentReplacesStore_data() {
    QTest::addColumn<bool>("navigation"); // else the close
    QTest::addColumn<QString>("shown");   // the browser's address
    QTest::addColumn<QString>("origin");  // the origin of the document under it
    QTest::addColumn<QByteArray>("store");

    const QString player = test::StartedPlayer::playerPage();
    const QString evil = u"https://evil.example/"_s;
    QTest::newRow("close, player page") << false << player << QString() << QByteArray("new\r\n");
    QTest::newRow("close, foreign page")
        << false << evil << u"https://evil.example"_s << QByteArray("kept\r\n");
    QTest::newRow("navigation, foreign page")
        << true << evil << u"https://evil.example"_s << QByteArray("kept\r\n");
    QTest::newRow("close, foreign document under the player's address")
        << false << player << u"https://evil.example"_s << QByteArray("kept\r\n");
}

// A page the player was led to, with a playlist field of its own, cannot replace the
// user's playlist.
void TestShutdown::onlyThePlayerDocumentReplacesStore() {
    QFETCH(bool, navigation);
    QFETCH(QString, shown);
    QFETCH(QString, origin);
    test::StartedPlayer player(kSettings);
    player.folder.write(u"My Lyravo Playlists/playlist.lyv"_s, "kept\r\n");
    player.completePage();
    // The address and origin are changed after the player's page has completed, so the player is
    // fully started and just the document under it differs.
    player.browser().location = shown;
    player.page().documentOrigin = origin;
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, u"new"_s);

    // Leaving the page and closing the player are separate ways to the playlist, and a foreign
    // document must be turned down on both.
    if (navigation)
        Q_EMIT player.browser().beforeNavigate(u"https://evil.example/next"_s);
    else
        player.main().close();
    QTEST(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "store");
}

// The splash's close picture before any page: nothing to save but the settings.
void TestShutdown::closeBeforeThePageLoaded() {
    test::StartedPlayer player(kSettings);
    QSignalSpy ended(&player.forms, &Forms::allUnloaded);
    // No page has been completed, so there is no playlist to read, and the unload must not create
    // an empty store in its place. The settings are written all the same, and the end is still
    // announced exactly once.
    player.forms.unloadAllForms(QString());
    QVERIFY(!QFile::exists(player.folder.file(u"My Lyravo Playlists/playlist.lyv"_s)));
    QVERIFY(player.folder.read(u"settings.lyv"_s).startsWith("[settings]\r\nwidth="));
    QVERIFY(player.forms.loadedWindows().isEmpty());
    QCOMPARE(ended.count(), 1);
}

// These tests create real widgets, so they need the full application object that this macro sets
// up, not one without a GUI.
QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"

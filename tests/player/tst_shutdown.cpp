#include "platform/protectedvalue.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "tests/support/playerfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

const QByteArray kSettings = "[settings]\r\nskin=default\r\nwidth=11970\r\nheight=7170\r\n"
                             "old=gone\r\n[twitter]\r\nusername=ann\r\n"
                             "[client]\r\ntoken=0123\r\n[site]\r\ntxt1=a\r\n";

// Two plug-in programs of the same name started by two page loads.
void startPluginTwice(test::StartedPlayer& player) {
    player.folder.write(u"Plugins/tool.exe"_s, "");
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
    void closeBeforeThePageLoaded();
};

void TestShutdown::normalCloseSavesEverything() {
    test::StartedPlayer player(kSettings);
    startPluginTwice(player);
    frmMain& main = player.main();
    main.playerhq = u"1"_s;
    main.playersync = u"s"_s;
    main.autotweet = u"on"_s;
    main.twitterpassword = u"secret"_s;
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, u"a\r\nb"_s);
    QSignalSpy ended(&player.forms, &Forms::allUnloaded);

    main.close();

    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "a\r\nb\r\n");
    const QByteArray settings = player.folder.read(u"settings.lyv"_s);
    QVERIFY(settings.startsWith("[settings]\r\nwidth=11970\r\nheight=7170\r\nskin=default\r\n"
                                "hq=1\r\nsync=s\r\n[twitter]\r\nautotweet=on\r\nusername=ann\r\n"
                                "password=lyvprot1:"));
    QVERIFY(settings.contains("[client]\r\ntoken=0123\r\n[site]\r\ntxt1=a\r\n"));
    QVERIFY(!settings.contains("old=gone"));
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

    QTest::newRow("maximised") << u"maximize"_s << u"true"_s;
    QTest::newRow("mini player") << u"miniplayer"_s << u"TRUE"_s;
    QTest::newRow("full screen") << u"fullscreenb"_s << u"True"_s;
}

void TestShutdown::otherModesKeepSettings() {
    QFETCH(QString, flag);
    QFETCH(QString, value);
    test::StartedPlayer player(kSettings);
    startPluginTwice(player);
    frmMain& main = player.main();
    if (flag == u"maximize")
        main.maximize = value;
    else if (flag == u"miniplayer")
        main.miniplayer = value;
    else
        main.fullscreenb = value;
    main.playerhq = u"changed"_s;
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, u"list"_s);

    main.close();

    QCOMPARE(player.folder.read(u"settings.lyv"_s), kSettings);
    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "list\r\n");
    QVERIFY(player.platform.processes.terminated.isEmpty());
    QVERIFY(player.forms.loadedWindows().isEmpty());
}

void TestShutdown::emptyPlaylistKeepsStore() {
    test::StartedPlayer player(kSettings);
    player.folder.write(u"My Lyravo Playlists/playlist.lyv"_s, "kept\r\n");
    player.completePage();
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, QString());
    player.main().close();
    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "kept\r\n");
}

// The splash's close picture before any page: nothing to save but the settings.
void TestShutdown::closeBeforeThePageLoaded() {
    test::StartedPlayer player(kSettings);
    QSignalSpy ended(&player.forms, &Forms::allUnloaded);
    player.forms.unloadAllForms(QString());
    QVERIFY(!QFile::exists(player.folder.file(u"My Lyravo Playlists/playlist.lyv"_s)));
    QVERIFY(player.folder.read(u"settings.lyv"_s).startsWith("[settings]\r\nwidth="));
    QVERIFY(player.forms.loadedWindows().isEmpty());
    QCOMPARE(ended.count(), 1);
}

QTEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"

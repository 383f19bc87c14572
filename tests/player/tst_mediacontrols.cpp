// The desktop's media controls driving the player: each request makes the page call of the
// player's own control for it, the volume goes to setVolume, the title and the playback
// state are published, and requests that come when no page can take them do nothing.

#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/mediacontrolslink.h"
#include "player/protocol/textbox.h"
#include "player/windows/Form6.h"
#include "tests/support/fakemediacontrols.h"
#include "tests/support/playerfixture.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::FakeMediaControls;
using test::PolledPlayer;
using Playback = MediaControls::Playback;

namespace {

// A request by its D-Bus method name, as the controls deliver it.
void request(FakeMediaControls& controls, const QString& method) {
    static const QHash<QString, void (MediaControls::*)()> kSignals = {
        {u"Play"_s, &MediaControls::playRequested},
        {u"Pause"_s, &MediaControls::pauseRequested},
        {u"PlayPause"_s, &MediaControls::playPauseRequested},
        {u"Stop"_s, &MediaControls::stopRequested},
        {u"Next"_s, &MediaControls::nextRequested},
        {u"Previous"_s, &MediaControls::previousRequested},
        {u"Raise"_s, &MediaControls::raiseRequested},
        {u"Quit"_s, &MediaControls::quitRequested},
    };
    Q_EMIT(controls.*kSignals.value(method))();
}

// The page calls made by `act`, without the size reports of the window's layout passes.
template <typename Act> QStringList pageCallsOf(PolledPlayer& player, Act act) {
    const qsizetype before = player.page().scripts.size();
    act();
    QStringList calls = player.page().scripts.mid(before);
    calls.removeAll(u"checkPlayerSize()"_s);
    return calls;
}

struct LinkedPlayer : PolledPlayer {
    FakeMediaControls controls;
    MediaControlsLink link{forms, controls};
};

} // namespace

class TestMediaControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void requestMakesThePlayersOwnPageCall_data();
    void requestMakesThePlayersOwnPageCall();
    void volumeGoesToSetVolumeAsPercentage_data();
    void volumeGoesToSetVolumeAsPercentage();
    void playPauseFollowsTheStateLastAskedFor();
    void playbackIsPublishedForEveryControl();
    void titleFollowsTheTaskbarCaption_data();
    void titleFollowsTheTaskbarCaption();
    void requestsWithoutMainWindowDoNothing();
    void raiseWaitsForTheFirstPage();
    void raiseRestoresPlayerFromTheTaskbar();
    void quitClosesAsTheExitCommandDoes();
    void quitIsRefusedWhileADialogWaits();
    void floodOfPlayPauseLeavesTheChannelWorking();
};

// Each request is compared with the lyravo:controls/ link (or frame button) that the user
// already has for it: the same page calls, nothing more.
void TestMediaControls::requestMakesThePlayersOwnPageCall_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("play") << u"Play"_s << u"lyravo:controls/play"_s << QStringList{u"play()"_s};
    QTest::newRow("pause") << u"Pause"_s << u"lyravo:controls/pause"_s << QStringList{u"pause()"_s};
    QTest::newRow("stop") << u"Stop"_s << u"lyravo:controls/stop"_s << QStringList{u"stop()"_s};
    QTest::newRow("next") << u"Next"_s << u"lyravo:controls/forward"_s
                          << QStringList{u"getNextPlaylist()"_s};
    QTest::newRow("previous") << u"Previous"_s << u"lyravo:controls/back"_s
                              << QStringList{u"getPrevPlaylist()"_s};
    QTest::newRow("play-pause from stopped plays")
        << u"PlayPause"_s << u"lyravo:controls/play"_s << QStringList{u"play()"_s};
}

void TestMediaControls::requestMakesThePlayersOwnPageCall() {
    QFETCH(QString, method);
    QFETCH(QString, link);
    QFETCH(QStringList, calls);
    {
        LinkedPlayer player;
        QCOMPARE(pageCallsOf(player, [&] { request(player.controls, method); }), calls);
    }
    LinkedPlayer player;
    QCOMPARE(pageCallsOf(player, [&] { player.main().Text2->setText(link); }), calls);
}

void TestMediaControls::volumeGoesToSetVolumeAsPercentage_data() {
    QTest::addColumn<double>("volume");
    QTest::addColumn<QString>("call");

    QTest::newRow("silent") << 0.0 << u"setVolume('0')"_s;
    QTest::newRow("half") << 0.5 << u"setVolume('50')"_s;
    QTest::newRow("rounded to the nearest percent") << 0.334 << u"setVolume('33')"_s;
    QTest::newRow("full") << 1.0 << u"setVolume('100')"_s;
}

void TestMediaControls::volumeGoesToSetVolumeAsPercentage() {
    QFETCH(double, volume);
    QFETCH(QString, call);
    LinkedPlayer player;
    QCOMPARE(pageCallsOf(player, [&] { Q_EMIT player.controls.volumeRequested(volume); }),
             QStringList{call});
    QCOMPARE(player.controls.volumes, QList<double>{volume});
}

// The page does not say whether it plays: the state is the one last asked for, by the media
// controls or by the player's own controls.
void TestMediaControls::playPauseFollowsTheStateLastAskedFor() {
    LinkedPlayer player;
    const auto playPause = [&] {
        return pageCallsOf(player, [&] { request(player.controls, u"PlayPause"_s); });
    };
    QCOMPARE(playPause(), QStringList{u"play()"_s});
    QCOMPARE(playPause(), QStringList{u"pause()"_s});
    QCOMPARE(playPause(), QStringList{u"play()"_s});
    player.main().Text2->setText(u"lyravo:controls/stop"_s);
    QCOMPARE(playPause(), QStringList{u"play()"_s});
    player.main().Text2->setText(u"lyravo:controls/pause"_s);
    QCOMPARE(playPause(), QStringList{u"play()"_s});
    QCOMPARE(playPause(), QStringList{u"pause()"_s});
}

void TestMediaControls::playbackIsPublishedForEveryControl() {
    LinkedPlayer player;
    request(player.controls, u"Play"_s);
    request(player.controls, u"Next"_s); // moves on, the state stays
    player.main().Text2->setText(u"lyravo:controls/pause"_s);
    request(player.controls, u"Stop"_s);
    QCOMPARE(player.controls.playbacks,
             (QList<Playback>{Playback::Playing, Playback::Paused, Playback::Stopped}));
}

void TestMediaControls::titleFollowsTheTaskbarCaption_data() {
    QTest::addColumn<QString>("pageTitle");
    QTest::addColumn<QString>("published");

    QTest::newRow("plain") << u"Some Song"_s << u"Some Song"_s;
    QTest::newRow("ampersand entity") << u"Rock &AMP; Roll"_s << u"Rock & Roll"_s;
    QTest::newRow("starts like the caption") << u"Lyravo - x"_s << u"Lyravo - x"_s;
    QTest::newRow("with # the caption stays") << u"Page#part"_s << u"First"_s;
}

void TestMediaControls::titleFollowsTheTaskbarCaption() {
    QFETCH(QString, pageTitle);
    QFETCH(QString, published);
    LinkedPlayer player;
    player.main().titleChange(u"First"_s);
    player.main().titleChange(pageTitle);
    QCOMPARE(player.forms.form6().windowTitle(), u"Lyravo - "_s + published);
    QCOMPARE(player.controls.titles.last(), published);
}

// Before the splash has loaded the main window (and after the player has closed) there is
// no page: the requests must neither load windows nor fail.
void TestMediaControls::requestsWithoutMainWindowDoNothing() {
    test::TestProgramFolder folder;
    test::FakePlatform platform;
    Forms forms(platform.services());
    FakeMediaControls controls;
    MediaControlsLink link(forms, controls);
    for (const QString& method : {u"Play"_s, u"PlayPause"_s, u"Next"_s, u"Raise"_s, u"Quit"_s})
        request(controls, method);
    Q_EMIT controls.volumeRequested(0.5);
    QCoreApplication::processEvents();
    QVERIFY(forms.loadedWindows().isEmpty());
    QVERIFY(controls.playbacks.isEmpty());
    QVERIFY(controls.volumes.isEmpty());
}

void TestMediaControls::raiseWaitsForTheFirstPage() {
    test::StartedPlayer player; // navigating, its page not yet complete
    FakeMediaControls controls;
    MediaControlsLink link(player.forms, controls);
    request(controls, u"Raise"_s);
    QVERIFY(!player.main().isVisible());
    player.completePage();
    QVERIFY(player.main().isVisible());
}

void TestMediaControls::raiseRestoresPlayerFromTheTaskbar() {
    LinkedPlayer player;
    player.forms.form6().showMinimized();
    QVERIFY(!player.main().isVisible());
    request(player.controls, u"Raise"_s);
    QVERIFY(!player.forms.form6().isMinimized());
    QVERIFY(player.main().isVisible());
}

// Asking main() of a closed player would load a new main window: the test asks the windows.
void TestMediaControls::quitClosesAsTheExitCommandDoes() {
    LinkedPlayer player;
    request(player.controls, u"Quit"_s);
    QVERIFY(player.forms.isLoaded(u"frmMain")); // after the answer has gone back to the caller
    QTRY_VERIFY(!player.forms.isLoaded(u"frmMain"));
    // The shutdown saved the playlist as on "exit".
    QVERIFY(player.page().fieldReads.contains(u"player/playlistdata"_s));
}

// A message box or file dialog of a command waits for the user; the player must not close
// under it. The transport controls still work meanwhile, as the media keys should.
void TestMediaControls::quitIsRefusedWhileADialogWaits() {
    LinkedPlayer player;
    QDialog dialog; // of its own: the main window is destroyed before it
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    request(player.controls, u"Quit"_s);
    QCOMPARE(pageCallsOf(player, [&] { request(player.controls, u"Pause"_s); }),
             QStringList{u"pause()"_s});
    QTest::qWait(50);
    QVERIFY(player.forms.isLoaded(u"frmMain"));
    dialog.close();
    request(player.controls, u"Quit"_s);
    QTRY_VERIFY(!player.forms.isLoaded(u"frmMain"));
}

void TestMediaControls::floodOfPlayPauseLeavesTheChannelWorking() {
    LinkedPlayer player;
    const QStringList calls = pageCallsOf(player, [&] {
        for (int i = 0; i < 1000; ++i)
            request(player.controls, u"PlayPause"_s);
    });
    QCOMPARE(calls.size(), 1000);
    QCOMPARE(calls.count(u"play()"_s), 500);
    QCOMPARE(calls.last(), u"pause()"_s);
    player.command(u"sethq"_s, u"1"_s);
    QCOMPARE(player.main().playerhq, u"1"_s);
    QCOMPARE(player.field(u"detect"_s), QString());
}

QTEST_MAIN(TestMediaControls)
#include "tst_mediacontrols.moc"

// A whole session of the player in this process, with the real web engine against the
// reference server: start, the page initialised, a command round trip, "exit", and a
// second start that gets the stored playlist back.

#include "platform/page.h"
#include "platform/realplatform.h"
#include "player/bridge/commandchannel.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;

namespace {

constexpr int kStartTimeout = test::kPageStartTimeoutMs;
const QString kPlayer = u"player"_s;
const QString kSong = u"Song\tfile%3A%2F%2F%2Fmusic%2Fa%2Emp3"_s;

QString hostCallNames(Page& page) {
    return evaluate(page, u"hostCalls.map(function(c){return c.name}).join(',')"_s);
}

} // namespace

class TestPlayerSession : public QObject {
    Q_OBJECT
public:
    explicit TestPlayerSession(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void runsAndKeepsItsPlaylist();

private:
    const test::TestProgramFolder& folder_;
};

void TestPlayerSession::runsAndKeepsItsPlaylist() {
    test::RealPlayerSession session(folder_, QStringLiteral(LYRAVO_SERVER_BIN));
    QVERIFY(session.server().isRunning());
    folder_.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\n[client]\r\ntoken=abc\r\n");
    folder_.write(u"skins/default/language.ini"_s, "window.languageScript = 'ran';");

    {
        Forms& forms = session.makeForms();
        QSignalSpy ended(&forms, &Forms::allUnloaded);
        frmMain* main = session.start();
        QVERIFY2(main, "the player page did not come up");
        Page& page = main->page();
        QCOMPARE(hostCallNames(page), u"loadHandler,createPlaylist1,defaultPlaymode,"
                                      u"checkPlayerSize,languageSet,checkPlayerSize,checkFlash"_s);
        QCOMPARE(evaluate(page, u"window.languageScript"_s), u"ran"_s);
        QVERIFY(!forms.isLoaded(u"frmSplashscreen"));

        // The page's command reaches the host, which empties the field.
        page.writeField(kPlayer, u"transmit"_s, u"7"_s);
        page.writeField(kPlayer, u"detect"_s, u"sethq"_s);
        QTRY_COMPARE_WITH_TIMEOUT(main->playerhq, u"7"_s, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(page.readField(kPlayer, u"detect"_s), QString(), 5000);

        // The page's write said "look now": the timer is only the slow safety read now, and a
        // command the page's own script writes is taken long before that read could come.
        QCOMPARE(main->Timer1->intervalAsDuration(), CommandChannel::kSafetyReadInterval);
        page.runScript(u"document.forms.player.elements.transmit.value='8';"
                       u"document.forms.player.elements.detect.value='sethq'"_s);
        QTRY_COMPARE_WITH_TIMEOUT(main->playerhq, u"8"_s, 1500);
        QTRY_COMPARE_WITH_TIMEOUT(page.readField(kPlayer, u"detect"_s), QString(), 1500);

        page.runScript(u"addPlaylistFile('Song', 'file%3A%2F%2F%2Fmusic%2Fa%2Emp3')"_s);
        QCOMPARE(page.readField(kPlayer, u"playlistdata"_s), kSong);

        // The page reloads itself: the playlist is kept before it goes and handed to the
        // new page, and the player comes back.
        page.runScript(u"location.reload()"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!main->isVisible(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(main->isVisible(), kStartTimeout);
        QVERIFY(!forms.isLoaded(u"Form4"));
        QCOMPARE(evaluate(page, u"playlist.length"_s), u"1"_s);
        QCOMPARE(page.readField(kPlayer, u"playlistdata"_s), kSong);

        page.writeField(kPlayer, u"detect"_s, u"exit"_s);
        QVERIFY(ended.wait(10000));
    }
    QVERIFY(session.stop());
    QVERIFY(folder_.read(u"settings.lyv"_s).contains("\r\nhq=8\r\n"));
    QCOMPARE(folder_.read(u"My Lyravo Playlists/playlist.lyv"_s), kSong.toUtf8() + "\r\n");

    frmMain* main = session.start();
    QVERIFY2(main, "the player page did not come up again");
    QVERIFY(main->startUrl().contains(u"&hq=8&"_s));
    QCOMPARE(evaluate(main->page(), u"playlist.length"_s), u"1"_s);
    QCOMPARE(main->page().readField(kPlayer, u"playlistdata"_s), kSong);
    QVERIFY(session.stop());
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestPlayerSession>(argc, argv);
}

#include "tst_player_session.moc"

// The screen stays on while a video plays in the player page, and only then: sequences of
// play modes the page announces, transport presses, page changes and the player's end, and
// what the screen saver is asked at each.

#include "player/screenkeeper.h"
#include "tests/support/screenkeepersteps.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// The recorded calls are compared as text, so this has to match word for word what the recording
// screen saver notes, including the reason given to it.
const QString kInhibit = u"inhibit: Playing a video"_s;
const QString kRelease = u"release"_s;

} // namespace

class TestScreenKeeper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void videoKeepsTheScreenOn_data();
    void videoKeepsTheScreenOn();
    void videoPlaymodes_data();
    void videoPlaymodes();
};

// In the expected lists an inhibition and a release always take turns, starting with an
// inhibition. A repeated call would fail its row even though the screen would behave the same.
void TestScreenKeeper::videoKeepsTheScreenOn_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("calls");

    // The play mode alone already brings the inhibition, as the row "the page starts a video"
    // shows, so the play press adds nothing and three steps give two calls.
    QTest::newRow("video plays, then pauses")
        << QStringList{u"playmode youtube240"_s, u"play"_s, u"pause"_s}
        << QStringList{kInhibit, kRelease};
    // A play press without a known play mode asks for nothing; the inhibition comes once the mode
    // names a video.
    QTest::newRow("play before the play mode")
        << QStringList{u"play"_s, u"playmode youtube180"_s, u"stop"_s}
        << QStringList{kInhibit, kRelease};
    QTest::newRow("audio never") << QStringList{u"playmode asx"_s, u"play"_s, u"pause"_s}
                                 << QStringList{};
    QTest::newRow("no play mode yet") << QStringList{u"play"_s, u"stop"_s} << QStringList{};
    QTest::newRow("video turns into audio")
        << QStringList{u"playmode youtube240"_s, u"play"_s, u"playmode asx"_s}
        << QStringList{kInhibit, kRelease};
    QTest::newRow("play pressed twice asks once")
        << QStringList{u"playmode youtube240"_s, u"play"_s, u"play"_s, u"forward"_s, u"back"_s}
        << QStringList{kInhibit};
    QTest::newRow("pause, play again")
        << QStringList{u"playmode youtube240"_s, u"play"_s, u"pause"_s, u"play"_s}
        << QStringList{kInhibit, kRelease, kInhibit};
    // The user picks a video in the page: the page announces its play mode as it starts it.
    QTest::newRow("the page starts a video")
        << QStringList{u"playmode youtube240"_s} << QStringList{kInhibit};
    QTest::newRow("paused, then the page starts another video")
        << QStringList{u"playmode youtube240"_s, u"pause"_s, u"playmode youtube180"_s}
        << QStringList{kInhibit, kRelease, kInhibit};
    // The same mode text arrives twice here, so an announcement has to count as a new start even
    // when its value has not changed.
    QTest::newRow("stopped, then the page starts the same kind again")
        << QStringList{u"playmode youtube180"_s, u"stop"_s, u"playmode youtube180"_s}
        << QStringList{kInhibit, kRelease, kInhibit};
    // Leaving the page releases, the audio mode on the new page adds nothing, and the video after
    // it inhibits again: five steps, three calls.
    QTest::newRow("the next page starts a video")
        << QStringList{u"playmode youtube240"_s, u"navigate"_s, u"new page"_s, u"playmode asx"_s,
                       u"playmode youtube240"_s}
        << QStringList{kInhibit, kRelease, kInhibit};
    QTest::newRow("the page is left")
        << QStringList{u"playmode youtube240"_s, u"play"_s, u"navigate"_s}
        << QStringList{kInhibit, kRelease};
    QTest::newRow("the player closes")
        << QStringList{u"playmode youtube240"_s, u"play"_s, u"close"_s}
        << QStringList{kInhibit, kRelease};
    // The pause has already released, so the close must not release a second time.
    QTest::newRow("paused video, then the player closes")
        << QStringList{u"playmode youtube240"_s, u"play"_s, u"pause"_s, u"close"_s}
        << QStringList{kInhibit, kRelease};
}

void TestScreenKeeper::videoKeepsTheScreenOn() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, calls);
    test::PolledPlayer player;
    for (const QString& what : steps)
        test::screenKeeperStep(player, what);
    // This returns as soon as the lists match, and for the rows expecting no calls that is at
    // once. The wait and second comparison below are what catch a surplus or late call.
    QTRY_COMPARE(player.platform.screenSaver.calls, calls);
    // Nothing more comes later.
    QTest::qWait(50);
    QCOMPARE(player.platform.screenSaver.calls, calls);
}

// Case does not matter, but the name must fit as a whole: "youtube" without its number is no
// video, so a test for the prefix alone would fail the last row.
void TestScreenKeeper::videoPlaymodes_data() {
    QTest::addColumn<QString>("playmode");
    QTest::addColumn<bool>("video");
    QTest::newRow("youtube180") << u"youtube180"_s << true;
    QTest::newRow("youtube240") << u"youtube240"_s << true;
    QTest::newRow("capitals") << u"YouTube240"_s << true;
    QTest::newRow("asx") << u"asx"_s << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("other") << u"youtube"_s << false;
}

void TestScreenKeeper::videoPlaymodes() {
    QFETCH(QString, playmode);
    QFETCH(bool, video);
    QCOMPARE(ScreenKeeper::isVideo(playmode), video);
}

QTEST_MAIN(TestScreenKeeper)
#include "tst_screenkeeper.moc"

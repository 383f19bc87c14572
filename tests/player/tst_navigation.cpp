/*
 * Plays the browser's part towards the main window: the tests emit beforeNavigate, navigateError
 * and titleChange on the fake browser and then look at what the player did with its windows,
 * playlist store, sounds and page calls. Each test function builds its own StartedPlayer, whose
 * page has not completed until completePage() is called, so no state passes from row to row.
 * Fields of the page or the main window have to be set before the signal is emitted, because the
 * checks follow it directly.
 */
#include "common/twips.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Dialog.h"
#include "player/windows/Form4.h"
#include "player/windows/Form6.h"
#include "tests/support/playerfixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;

class TestNavigation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void beforeNavigation_data();
    void beforeNavigation();
    void appliesLargerSavedSize_data();
    void appliesLargerSavedSize();
    void errorShowsCodedStatus_data();
    void errorShowsCodedStatus();
    void titleChange_data();
    void titleChange();
    void tweetsOnlyToPlayerServer_data();
    void tweetsOnlyToPlayerServer();
};

// Each row starts from a shown page (or, for the first navigation, from the start).
void TestNavigation::beforeNavigation_data() {
    QTest::addColumn<bool>("pageShown");
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("playlist"); // the page's playlistdata
    QTest::addColumn<bool>("timerStops");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("loadingShown");
    QTest::addColumn<bool>("mainHidden");
    QTest::addColumn<QByteArray>("store"); // the store afterwards

    const QString next = u"http://127.0.0.1:8470/v2/index.php?next"_s;
    // With no page shown yet there is no playlist to save and no sound or loading window, so the
    // store keeps its old text and the main window is still hidden.
    QTest::newRow("first navigation")
        << false << next << QString() << false << false << false << true << QByteArray("old\r\n");
    QTest::newRow("reload") << true << next << u"a\tb"_s << true << true << true << true
                            << QByteArray("a\tb\r\n");
    // An empty playlist must not overwrite the store: "old" survives although the rest of the
    // reload runs as in the row above.
    QTest::newRow("reload with empty playlist")
        << true << next << QString() << true << true << true << true << QByteArray("old\r\n");
    // The address is matched without regard to case. The playlist is still saved, but the timer,
    // the sound and the windows are left alone.
    QTest::newRow("about:blank") << true << u"About:Blank"_s << u"list"_s << false << false << false
                                 << false << QByteArray("list\r\n");
    // An address with a # part saves the playlist, stops the timer and plays the sound, but the
    // main window stays visible and no loading window replaces it.
    QTest::newRow("within the page") << true << next + u"#top"_s << u"list"_s << true << true
                                     << false << false << QByteArray("list\r\n");
}

void TestNavigation::beforeNavigation() {
    QFETCH(bool, pageShown);
    QFETCH(QString, url);
    QFETCH(QString, playlist);
    QFETCH(bool, timerStops);
    QFETCH(bool, sound);
    QFETCH(bool, loadingShown);
    QFETCH(bool, mainHidden);
    QFETCH(QByteArray, store);
    test::StartedPlayer player;
    // A known earlier text tells a store that was left alone from one that was written again.
    player.folder.write(u"My Lyravo Playlists/playlist.lyv"_s, "old\r\n");
    if (pageShown)
        player.completePage();
    frmMain& main = player.main();
    // The expectation is relative to this state: a navigation may stop the timer or leave it as it
    // was, but must not start it.
    const bool timerWasActive = main.Timer1->isActive();
    // Drops what was played during the start, so that only the navigation's own sound is compared.
    player.platform.sound.played.clear();
    // Set after the page has completed, so a store holding this text shows that the field was read
    // during the navigation itself.
    player.page().fields.insert({u"player"_s, u"playlistdata"_s}, playlist);

    Q_EMIT player.browser().beforeNavigate(url);

    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), store);
    QCOMPARE(main.Timer1->isActive(), timerWasActive && !timerStops);
    QCOMPARE(player.platform.sound.played,
             sound ? QStringList{player.folder.file(u"init.dll"_s)} : QStringList());
    // isLoaded is asked first, so form4() is called only for a window that is already there.
    QCOMPARE(player.forms.isLoaded(u"Form4") && player.forms.form4().isVisible(), loadingShown);
    if (loadingShown)
        QVERIFY(!player.forms.form6().isVisible());
    QCOMPARE(main.isHidden(), mainHidden || !pageShown);
}

// A saved size counts only where it is larger than the default; the window is centred.
void TestNavigation::appliesLargerSavedSize_data() {
    QTest::addColumn<int>("savedWidth");
    QTest::addColumn<int>("savedHeight");
    QTest::addColumn<int>("width"); // twips afterwards
    QTest::addColumn<int>("height");

    QTest::newRow("defaults") << 11970 << 7170 << 11970 << 7170;
    QTest::newRow("one twip wider") << 11971 << 7170 << 11971 << 7170;
    // With 15 twips to the pixel, as at 96 dpi, this is a window of 1000 by 600 pixels.
    QTest::newRow("larger both") << 15000 << 9000 << 15000 << 9000;
    QTest::newRow("smaller stays default") << 9000 << 6000 << 11970 << 7170;
}

void TestNavigation::appliesLargerSavedSize() {
    QFETCH(int, savedWidth);
    QFETCH(int, savedHeight);
    QFETCH(int, width);
    QFETCH(int, height);
    // The saved size goes in as settings text at construction, so it is in place before the
    // navigation that the checks follow.
    test::StartedPlayer player("[settings]\r\nwidth=" + QByteArray::number(savedWidth) +
                               "\r\nheight=" + QByteArray::number(savedHeight) + "\r\n");
    Q_EMIT player.browser().beforeNavigate(test::StartedPlayer::playerPage());

    frmMain& main = player.main();
    const TwipsPerPixel perPixel = main.twipsPerPixel();
    QCOMPARE(main.width(), twipsToPixels(width, perPixel.x));
    QCOMPARE(main.height(), twipsToPixels(height, perPixel.y));
    // ScreenWidth and ScreenHeight hold twips as text, so they are converted like the window's
    // size before the centre is worked out.
    const int screenWidth = twipsToPixels(main.ScreenWidth.toInt(), perPixel.x);
    const int screenHeight = twipsToPixels(main.ScreenHeight.toInt(), perPixel.y);
    // One pixel of tolerance covers rounding: a 799 pixel window on a 1920 pixel screen belongs at
    // 560.5, which integer division makes 560.
    QVERIFY(qAbs(main.x() - (screenWidth - main.width()) / 2) <= 1);
    QVERIFY(qAbs(main.y() - (screenHeight - main.height()) / 2) <= 1);
}

void TestNavigation::errorShowsCodedStatus_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("detail");

    // The detail is the status times 73: 404 * 73 = 29492. Negative codes keep their sign.
    QTest::newRow("not found") << 404 << u"29492"_s;
    QTest::newRow("server error") << 500 << u"36500"_s;
    QTest::newRow("connection refused") << -102 << u"-7446"_s;
    // The product no longer fits in 32 bits, so the multiplication has to be done in a wider type.
    QTest::newRow("beyond 32 bits") << 2147483647 << u"156766306231"_s;
    QTest::newRow("most negative") << int(-2147483647 - 1) << u"-156766306304"_s;
}

void TestNavigation::errorShowsCodedStatus() {
    QFETCH(int, status);
    QFETCH(QString, detail);
    test::StartedPlayer player;
    Q_EMIT player.browser().navigateError(test::StartedPlayer::playerPage(), status);

    QVERIFY(player.forms.isLoaded(u"Dialog"));
    QCOMPARE(player.forms.dialog().Label2->text(), detail);
    QVERIFY(player.forms.dialog().isVisible());
    // The dialog must be the only window left loaded, so the main window has to be gone after the
    // error.
    QCOMPARE(player.forms.loadedWindows().size(), 1);
}

void TestNavigation::titleChange_data() {
    QTest::addColumn<QString>("autotweet");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tweet"); // the page call, or empty
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown"); // the main window's title, told once; null: none told

    const QString tweet = u"tweet('ann', 'p\\'w\\\\')"_s;
    QTest::newRow("posting on") << u"ON"_s << u"Song"_s << tweet << u"Lyravo - Song"_s << u"Song"_s;
    QTest::newRow("posting off") << u"off"_s << u"Song"_s << QString() << u"Lyravo - Song"_s
                                 << u"Song"_s;
    // Posting is on here, yet a title with the player's own name in it posts nothing; the caption
    // still follows it.
    QTest::newRow("player's own title")
        << u"on"_s << u"x - the youtube MEDIA player"_s << QString()
        << u"Lyravo - x - the youtube MEDIA player"_s << u"x - the youtube MEDIA player"_s;
    QTest::newRow("entity in the title")
        << u"off"_s << u"Rock &amp; Roll &AMP; Soul"_s << QString()
        << u"Lyravo - Rock & Roll & Soul"_s << u"Rock & Roll & Soul"_s;
    // A # in the title holds back the caption and the shown title, but not the post.
    QTest::newRow("hash keeps the caption")
        << u"on"_s << u"Song #2"_s << tweet << u"Lyravo Player"_s << QString();
}

void TestNavigation::titleChange() {
    QFETCH(QString, autotweet);
    QFETCH(QString, title);
    QFETCH(QString, tweet);
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    test::StartedPlayer player;
    frmMain& main = player.main();
    // Counts the announcements from here on; a title equal to the one already shown must not be
    // announced again.
    QSignalSpy told(&main, &frmMain::shownTitleChanged);
    main.autotweet = autotweet;
    main.twitterusername = u"ann"_s;
    main.twitterpassword = u"p'w\\"_s;

    Q_EMIT player.browser().titleChange(title);
    Q_EMIT player.browser().titleChange(title); // a repeat posts again

    const QStringList tweets = tweet.isEmpty() ? QStringList() : QStringList{tweet, tweet};
    // The whole list is compared, so an additional page call would fail the row too.
    QCOMPARE(player.page().scripts, tweets);
    QCOMPARE(player.forms.form6().windowTitle(), caption);
    QCOMPARE(main.shownTitle(), shown.isNull() ? QString() : shown);
    QCOMPARE(told.size(), shown.isNull() ? 0 : 1); // the repeat changes nothing
    // For the null row nothing was announced, and first() on an empty list is not allowed.
    if (!shown.isNull())
        QCOMPARE(told.first().first().toString(), shown);
}

// The account goes to a document of the player server only: the host looks at the shown
// address, and the document itself refuses the call when it is of another origin by then.
void TestNavigation::tweetsOnlyToPlayerServer_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("documentOrigin"); // the document that runs the call
    QTest::addColumn<bool>("tweeted");

    const QString own = u"http://127.0.0.1:8470"_s;
    QTest::newRow("player page") << test::StartedPlayer::playerPage() << own << true;
    QTest::newRow("foreign page shown") << u"http://evil.example/tweet.html"_s << own << false;
    // Comparing only the beginning of the address would accept this host, so the match has to end
    // where the server's name and port end.
    QTest::newRow("host that begins like the server")
        << u"http://127.0.0.1:8470.evil.example/"_s << own << false;
    QTest::newRow("local file shown") << u"file:///tmp/tweet.html"_s << own << false;
    // The shown address passes the host's look here, so only the check made inside the document
    // can stop the call.
    QTest::newRow("foreign document arrived after the look")
        << test::StartedPlayer::playerPage() << u"http://evil.example"_s << false;
}

void TestNavigation::tweetsOnlyToPlayerServer() {
    QFETCH(QString, location);
    QFETCH(QString, documentOrigin);
    QFETCH(bool, tweeted);
    test::StartedPlayer player;
    frmMain& main = player.main();
    main.autotweet = u"on"_s;
    main.twitterusername = u"ann"_s;
    main.twitterpassword = u"secret"_s;
    player.browser().location = location;
    player.page().documentOrigin = documentOrigin;

    Q_EMIT player.browser().titleChange(u"Song"_s);

    // Searches for the password in any script rather than comparing one exact call, so a row that
    // expects no post also fails if the account leaves in another form.
    const bool sent = std::any_of(player.page().scripts.cbegin(), player.page().scripts.cend(),
                                  [](const QString& script) { return script.contains(u"secret"); });
    QCOMPARE(sent, tweeted);
}

// The windows under test are widgets, so a full application object is needed here.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"

// lyravo: URLs carried out by the player: verbs and their parts, the page calls of every
// action, the favourites files, and the window.

#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/protocolurl.h"
#include "player/protocol/textbox.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "tests/support/playerfixture.h"

#include <QDir>
#include <QLabel>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::PolledPlayer;

// QTest::addColumn needs the enum known to Qt's meta-type system before it can be a column type.
// The macro has to stand outside any namespace, hence the qualified name.
Q_DECLARE_METATYPE(lyravo::ProtocolVerb)

namespace {

// The page calls an action made, without the size reports of the window's layout passes.
QStringList callsOf(PolledPlayer& player, const QString& url) {
    // Remembers how many scripts the page had already run, so that only those caused by this URL
    // are returned. They are read right after setText, so the URL must be carried out before
    // setText returns.
    const qsizetype before = player.page().scripts.size();
    player.main().Text2->setText(url);
    QStringList calls = player.page().scripts.mid(before);
    // Removes this call wherever it occurs, so a test using this helper cannot detect a missing or
    // additional checkPlayerSize().
    calls.removeAll(u"checkPlayerSize()"_s);
    return calls;
}

// Expected at the end of the search, channel, favorites and playlist actions, even for a fresh
// player that is not in the mini player.
const QStringList kBackToNormalSize = {u"reducePlayer()"_s, u"miniplayerClose()"_s};

} // namespace

class TestProtocolUrl : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsVerbAndParts_data();
    void findsVerbAndParts();
    void actionsCallThePage_data();
    void actionsCallThePage();
    void inboxIsEmptiedAfterEachText();
    void favoritesTakeTheDecodedValue_data();
    void favoritesTakeTheDecodedValue();
    void favoriteInNormalSizeMinimizesAndShowsToast();
    void favoriteInMiniPlayerShowsPageMessage();
    void unsavedFavoriteIsNotConfirmed_data();
    void unsavedFavoriteIsNotConfirmed();
    void searchReturnsFromMiniPlayer();
    void playOpensMiniPlayerForAnnouncedMode();
    void playBringsPlayerBackUnlessToastShows_data();
    void playBringsPlayerBackUnlessToastShows();
    void addMinimizesUnlessLocked();
    void textBeforePageLoadStillWritesFavorites();
};

// The rows cover parsing alone, without a player. Where found is false the remaining columns are
// fillers, because the test returns before it reads them.
void TestProtocolUrl::findsVerbAndParts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::addColumn<ProtocolVerb>("verb");
    QTest::addColumn<QString>("rest");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("id");

    using V = ProtocolVerb;
    QTest::newRow("search") << u"lyravo:search/a b"_s << true << V::Search << u"a b"_s << QString()
                            << QString();
    // The verb is looked for anywhere in the text, not just at its start.
    QTest::newRow("verb after a prefix")
        << u"Confirmed:lyravo:search/x"_s << true << V::Search << u"x"_s << QString() << QString();
    // The rest is cut at the first slash of the whole text, not at the slash after the verb. Here
    // that slash follows the leading a, so the rest still contains the verb.
    QTest::newRow("rest starts at the first slash")
        << u"a/b lyravo:volume/9"_s << true << V::Volume << u"b lyravo:volume/9"_s << QString()
        << QString();
    // The longer verb begins with the letters of add and must not be taken for it; the next row
    // checks the same for addstation.
    QTest::newRow("addchannel before add")
        << u"lyravo:addchannel/C"_s << true << V::AddChannel << u"C"_s << QString() << QString();
    QTest::newRow("addstation before add")
        << u"lyravo:addstation/S"_s << true << V::AddStation << u"S"_s << QString() << QString();
    QTest::newRow("play title and id")
        << u"lyravo:play/Song*abc"_s << true << V::Play << u"Song*abc"_s << u"Song"_s << u"abc"_s;
    // The title ends at the first star and the id starts after the last. A*B*C therefore gives A
    // and C, and B is found only in the rest.
    QTest::newRow("play with several stars")
        << u"lyravo:play/A*B*C"_s << true << V::Play << u"A*B*C"_s << u"A"_s << u"C"_s;
    // With no star to cut at, the title is the whole rest, while the id becomes the complete text
    // including the verb.
    QTest::newRow("play without a star") << u"lyravo:play/Song"_s << true << V::Play << u"Song"_s
                                         << u"Song"_s << u"lyravo:play/Song"_s;
    QTest::newRow("add title and id")
        << u"lyravo:add/T*i"_s << true << V::Add << u"T*i"_s << u"T"_s << u"i"_s;
    QTest::newRow("playlist name and id")
        << u"lyravo:playlist/Mix/42"_s << true << V::Playlist << u"Mix/42"_s << u"Mix"_s << u"42"_s;
    // Playlists are divided by slashes in the same way: a/b/c gives the name a and the id c,
    // dropping the middle part.
    QTest::newRow("playlist with more slashes")
        << u"lyravo:playlist/a/b/c"_s << true << V::Playlist << u"a/b/c"_s << u"a"_s << u"c"_s;
    // Letters after controls/play do not prevent the match. The length rows of actionsCallThePage
    // rely on this to pad a URL.
    QTest::newRow("controls/play with more letters")
        << u"lyravo:controls/playing"_s << true << V::PlayButton << u"playing"_s << QString()
        << QString();
    QTest::newRow("pause is not play")
        << u"lyravo:controls/pause"_s << true << V::Pause << u"pause"_s << QString() << QString();
    // A verb with nothing behind the slash is still an action, with an empty rest.
    QTest::newRow("verb with nothing after it")
        << u"lyravo:volume/"_s << true << V::Volume << QString() << QString() << QString();
    QTest::newRow("capital letters")
        << u"LYRAVO:SEARCH/x"_s << false << V::Search << QString() << QString() << QString();
    QTest::newRow("verb in other case")
        << u"lyravo:Search/x"_s << false << V::Search << QString() << QString() << QString();
    QTest::newRow("unknown verb") << u"lyravo:eject/x"_s << false << V::Search << QString()
                                  << QString() << QString();
    // The prefix alone does not make an action; one of the known verbs has to follow.
    QTest::newRow("partner text") << u"Confirmed:SetPartner:42"_s << false << V::Search << QString()
                                  << QString() << QString();
}

void TestProtocolUrl::findsVerbAndParts() {
    QFETCH(QString, text);
    QFETCH(bool, found);
    const std::optional<ProtocolAction> action = findProtocolAction(text);
    QCOMPARE(action.has_value(), found);
    if (!found)
        return;
    // QTEST fetches the expected value from the named column, so these strings must match those
    // given to addColumn.
    QTEST(action->verb, "verb");
    QTEST(action->rest, "rest");
    QTEST(action->title, "title");
    QTEST(action->id, "id");
}

void TestProtocolUrl::actionsCallThePage_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QStringList>("calls");

    // Builds the full call list of a search. The argument is the text as it must stand between the
    // quotes of the script, so rows pass it already escaped.
    const auto search = [](const QString& literal) {
        return QStringList{u"searchTabSelect()"_s, u"lock=false"_s,
                           u"makeRequest(1, '"_s + literal + u"')"_s} +
               kBackToNormalSize;
    };
    QTest::newRow("search: plus and %20 are blanks")
        << u"lyravo:search/two+words%20here"_s << search(u"two words here"_s);
    // Decoding comes first and escaping second: %27 and %5C turn into an apostrophe and a
    // backslash, and each then gets a backslash in front for the script literal.
    QTest::newRow("search: apostrophe and backslash")
        << u"lyravo:search/it%27s+a%5Cb"_s << search(u"it\\'s a\\\\b"_s);
    // The apostrophe is escaped, so everything after it stays part of the search text and does not
    // run as script.
    QTest::newRow("search: quote cannot end the literal")
        << u"lyravo:search/x');alert(1);//"_s << search(u"x\\');alert(1);//"_s);
    // A raw line break is not allowed inside a quoted script string, so CR and LF are passed on as
    // the two-character sequences \r and \n.
    QTest::newRow("search: line breaks") << u"lyravo:search/a%0Db%0Ac"_s << search(u"a\\rb\\nc"_s);
    // A percent sign without two hex digits behind it is kept as typed. This row and the next two
    // cover no digit, one digit and two invalid ones.
    QTest::newRow("search: percent at the end") << u"lyravo:search/100%"_s << search(u"100%"_s);
    QTest::newRow("search: percent and one character")
        << u"lyravo:search/a%4"_s << search(u"a%4"_s);
    QTest::newRow("search: invalid hex") << u"lyravo:search/%zz"_s << search(u"%zz"_s);
    // %C3%A9 is é in UTF-8. %E9 alone is not valid UTF-8 and is read as Windows-1252, which also
    // gives é, and both forms may occur in one text.
    QTest::newRow("search: UTF-8 and Windows-1252")
        << u"lyravo:search/caf%C3%A9+caf%E9"_s << search(u"café café"_s);
    QTest::newRow("search: nothing after the verb") << u"lyravo:search/"_s << search(QString());
    QTest::newRow("channel") << u"lyravo:channel/My%20Channel"_s
                             << (QStringList{u"searchTabSelect()"_s,
                                             u"makeRequestImportFromResults('My Channel')"_s} +
                                 kBackToNormalSize);
    QTest::newRow("favorites") << u"lyravo:favorites/ann"_s
                               << (QStringList{u"makeRequestFavorites('ann')"_s} +
                                   kBackToNormalSize);
    // Title and id are decoded separately: It%27s+on becomes It's on and v%3D1 becomes v=1. A play
    // URL does not trigger the return to normal size here.
    QTest::newRow("play") << u"lyravo:play/It%27s+on*v%3D1"_s
                          << QStringList{u"errorlock=false"_s, u"updateSongName('It\\'s on')"_s,
                                         u"loadNewVideo('v=1')"_s};
    QTest::newRow("add") << u"lyravo:add/Song*id9"_s
                         << QStringList{u"addPlaylistItem('Song', 'id9', 'playlist')"_s,
                                        u"transparentMessage('Track Added to Playlist')"_s};
    // The id goes into the request and the decoded name into the message, so swapping the two
    // would ask for the wrong playlist.
    QTest::newRow("playlist") << u"lyravo:playlist/Best+of/77"_s
                              << (QStringList{
                                      u"searchTabSelect()"_s, u"makeRequestPlaylist('77')"_s,
                                      u"changeTrackBar('Imported Playlist: <b>Best of</b>')"_s} +
                                  kBackToNormalSize);
    QTest::newRow("back") << u"lyravo:controls/back"_s << QStringList{u"getPrevPlaylist()"_s};
    QTest::newRow("play button") << u"lyravo:controls/play"_s << QStringList{u"play()"_s};
    QTest::newRow("pause") << u"lyravo:controls/pause"_s << QStringList{u"pause()"_s};
    QTest::newRow("stop") << u"lyravo:controls/stop"_s << QStringList{u"stop()"_s};
    QTest::newRow("forward") << u"lyravo:controls/forward"_s << QStringList{u"getNextPlaylist()"_s};
    QTest::newRow("volume") << u"lyravo:volume/75"_s << QStringList{u"setVolume('75')"_s};
    QTest::newRow("verb after Confirmed:")
        << u"Confirmed:lyravo:controls/stop"_s << QStringList{u"stop()"_s};
    QTest::newRow("capital letters do nothing") << u"LYRAVO:CONTROLS/PLAY"_s << QStringList();
    QTest::newRow("no verb does nothing") << u"hello"_s << QStringList();
    // The URL itself has 20 characters, so limit - 20 letters bring the total to exactly
    // kProtocolTextLimit, which is still accepted.
    QTest::newRow("longest text taken")
        << u"lyravo:controls/play"_s + QString(kProtocolTextLimit - 20, u'x')
        << QStringList{u"play()"_s};
    // One letter more makes the total kProtocolTextLimit + 1, and the whole text is dropped, not
    // shortened.
    QTest::newRow("longer text ignored")
        << u"lyravo:controls/play"_s + QString(kProtocolTextLimit - 19, u'x') << QStringList();
    QTest::newRow("100 000 characters ignored")
        << u"lyravo:search/"_s + QString(100000, u'%') << QStringList();
}

void TestProtocolUrl::actionsCallThePage() {
    QFETCH(QString, url);
    PolledPlayer player;
    QTEST(callsOf(player, url), "calls");
}

// Sends the same URL three times. Each must be carried out again, so a repeated click on a link is
// not lost.
void TestProtocolUrl::inboxIsEmptiedAfterEachText() {
    PolledPlayer player;
    for (int i = 0; i < 3; ++i)
        callsOf(player, u"lyravo:controls/play"_s);
    QCOMPARE(player.page().scripts.count(u"play()"_s), 3);
    QVERIFY(player.main().Text2->text().isEmpty());
}

void TestProtocolUrl::favoritesTakeTheDecodedValue_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    // The file receives the decoded text without script escaping: the apostrophe and the single
    // backslash are stored as they are.
    QTest::newRow("channel to a new file")
        << u"lyravo:addchannel/It%27s+a+%5C+name"_s << u"channelfavs.lyv"_s << QByteArray()
        << QByteArray("It's a \\ name\r\n");
    // The new name goes behind the existing line and is stored as UTF-8, where é takes the two
    // bytes C3 A9.
    QTest::newRow("station appended")
        << u"lyravo:addstation/Radio%20%C3%A9"_s << u"stationfavs.lyv"_s << QByteArray("First\r\n")
        << QByteArray("First\r\nRadio \xC3\xA9\r\n");
    // One favourite is one line, so each CR and each LF becomes a blank. The CR LF pair after a
    // leaves two blanks, the single LF after b leaves one.
    QTest::newRow("line breaks stay one line")
        << u"lyravo:addchannel/a%0D%0Ab%0Ac"_s << u"channelfavs.lyv"_s << QByteArray("x\r\n")
        << QByteArray("x\r\na  b c\r\n");
    QTest::newRow("quote characters kept as they are")
        << u"lyravo:addchannel/%22%27%3C"_s << u"channelfavs.lyv"_s << QByteArray()
        << QByteArray("\"'<\r\n");
}

void TestProtocolUrl::favoritesTakeTheDecodedValue() {
    QFETCH(QString, url);
    QFETCH(QString, file);
    QFETCH(QByteArray, before);
    PolledPlayer player;
    // With no earlier content the file is not created at all, so those rows also test that the
    // player creates it.
    if (!before.isEmpty())
        player.folder.write(file, before);
    callsOf(player, url);
    QTEST(player.folder.read(file), "after");
}

void TestProtocolUrl::favoriteInNormalSizeMinimizesAndShowsToast() {
    PolledPlayer player;
    // In normal size the player steps aside to the taskbar, so the confirmation appears in the
    // toast window and the page gets no call.
    QCOMPARE(callsOf(player, u"lyravo:addchannel/C"_s), QStringList());
    QVERIFY(player.forms.form6().isMinimized());
    QVERIFY(!player.main().isVisible());
    QVERIFY(player.forms.isLoaded(u"Form8"));
    QCOMPARE(player.forms.form8().Label1->text(), u"Channel added to favorites."_s);
}

void TestProtocolUrl::favoriteInMiniPlayerShowsPageMessage() {
    PolledPlayer player;
    player.main().playmode = u"youtube180"_s;
    player.main().Picture5_Click();
    // Makes sure the mini player is really open; otherwise the checks below would be testing the
    // normal size.
    QCOMPARE(player.main().miniplayer, u"true"_s);
    // The mini player stays on screen, so the page shows the message itself and no toast is
    // loaded.
    QCOMPARE(callsOf(player, u"lyravo:addstation/S"_s),
             QStringList{u"transparentMessage('Station added to favorites.')"_s});
    QVERIFY(!player.forms.isLoaded(u"Form8"));
    QVERIFY(player.main().isVisible());
}

void TestProtocolUrl::unsavedFavoriteIsNotConfirmed_data() {
    QTest::addColumn<bool>("miniPlayer");
    QTest::newRow("normal size") << false;
    QTest::newRow("mini player") << true;
}

// A folder in the file's place can be neither read nor replaced: the player neither steps
// aside nor says the favourite was added.
void TestProtocolUrl::unsavedFavoriteIsNotConfirmed() {
    QFETCH(bool, miniPlayer);
    PolledPlayer player;
    if (miniPlayer) {
        player.main().playmode = u"youtube180"_s;
        player.main().Picture5_Click();
    }
    QVERIFY(QDir().mkpath(player.folder.file(u"stationfavs.lyv"_s)));
    // The empty call list rules out the page message used in the mini player, and the Form8 check
    // below rules out the toast used in normal size.
    QCOMPARE(callsOf(player, u"lyravo:addstation/S"_s), QStringList());
    QVERIFY(!player.forms.isLoaded(u"Form8"));
    QVERIFY(player.main().isVisible());
}

void TestProtocolUrl::searchReturnsFromMiniPlayer() {
    PolledPlayer player;
    player.main().playmode = u"youtube180"_s;
    player.main().Picture5_Click();
    callsOf(player, u"lyravo:search/x"_s);
    // These states are kept as the texts "true" and "false", not as bool, so the comparison is
    // with a string.
    QCOMPARE(player.main().miniplayer, u"false"_s);
    QCOMPARE(player.main().enlargelock, u"false"_s);
    QVERIFY(player.main().isVisible());
}

void TestProtocolUrl::playOpensMiniPlayerForAnnouncedMode() {
    PolledPlayer player;
    // Only the mode is set and the button is not clicked, so the play URL itself has to open the
    // mini player.
    player.main().playmode = u"youtube180"_s;
    const QStringList calls = callsOf(player, u"lyravo:play/T*id"_s);
    QCOMPARE(player.main().miniplayer, u"true"_s);
    // The page must switch to the mini player first and load the video last.
    QCOMPARE(calls.first(), u"miniplayer()"_s);
    QCOMPARE(calls.last(), u"loadNewVideo('id')"_s);
}

void TestProtocolUrl::playBringsPlayerBackUnlessToastShows_data() {
    QTest::addColumn<bool>("toast");
    QTest::newRow("no toast") << false;
    QTest::newRow("toast on screen") << true;
}

void TestProtocolUrl::playBringsPlayerBackUnlessToastShows() {
    QFETCH(bool, toast);
    PolledPlayer player;
    player.main().Picture3_MouseUp(); // to the taskbar
    QVERIFY(!player.main().isVisible());
    // The form is touched only in this case, so the other row runs without a toast on screen.
    if (toast)
        player.forms.form8().showMessage(u"Hello"_s);
    callsOf(player, u"lyravo:play/T*id"_s);
    // Without a toast the play URL restores the window. While one is showing, the player stays
    // minimized.
    QCOMPARE(player.main().isVisible(), !toast);
    QCOMPARE(player.forms.form6().isMinimized(), toast);
}

void TestProtocolUrl::addMinimizesUnlessLocked() {
    PolledPlayer player;
    callsOf(player, u"lyravo:add/T*id"_s);
    QVERIFY(player.forms.form6().isMinimized());
    QCOMPARE(player.forms.form8().Label1->text(), u"Track added to playlist."_s);

    // A second player is needed because the first is already minimized and its toast is loaded.
    PolledPlayer locked;
    // This lock keeps the player where it is: it is neither minimized nor is a toast shown.
    locked.main().enlargelock = u"true"_s;
    callsOf(locked, u"lyravo:add/T*id"_s);
    QVERIFY(!locked.forms.form6().isMinimized());
    QVERIFY(!locked.forms.isLoaded(u"Form8"));
}

// The page calls go nowhere before the page is there; the file write still happens.
void TestProtocolUrl::textBeforePageLoadStillWritesFavorites() {
    // StartedPlayer is used without completePage, so the URL arrives while no page has loaded.
    test::StartedPlayer player;
    player.main().Text2->setText(u"lyravo:addchannel/Early"_s);
    QCOMPARE(player.folder.read(u"channelfavs.lyv"_s), QByteArray("Early\r\n"));
}

QTEST_MAIN(TestProtocolUrl)
#include "tst_protocolurl.moc"

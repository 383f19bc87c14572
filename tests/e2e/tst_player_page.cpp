// The reference server's player page in the real engine, on a real X display (Xvfb): the
// journeys a user makes, each checked by what the page's media element does. Screenshots of
// the main states are kept in the build folder (tests/screens/page-*.png).

#include "platform/mediascheme.h"
#include "platform/page.h"
#include "platform/realplatform.h"
#include "platform/renderingbackend.h"
#include "player/bridge/mediaserving.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form9.h"
#include "tests/support/e2esession.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;
using test::probeMedia;

namespace {

// Milliseconds. The QTRY macros poll and go on as soon as their condition holds, so a long limit
// costs time only when a check fails.
constexpr int kTimeout = 20000;
const QString kPlayer = u"player"_s;
// A script expression, not a value: it is pasted in front of ".paused" or ".src", so the element
// is looked up afresh on each call and a reloaded page needs no new handle.
const QString kMedia = u"document.getElementById('media')"_s;

// Playing, with the position moving on.
bool isPlaying(Page& page) {
    // The position is read before the paused check and again 600 ms later, and must have grown:
    // 3.0 then 3.6 is playing, 3.0 then 3.0 is stalled even though nothing is paused. A jump back
    // to the start between the reads also gives false, so callers poll this function.
    const double first = evaluate(page, kMedia + u".currentTime"_s).toDouble();
    // Results come back as text, so a boolean is compared with the word; anything but "false", an
    // empty answer included, counts as not playing.
    if (evaluate(page, kMedia + u".paused"_s) != u"false")
        return false;
    // qWait keeps the event loop running, which the page needs for its media to move on; a plain
    // sleep would block this thread.
    QTest::qWait(600);
    return evaluate(page, kMedia + u".currentTime"_s).toDouble() > first;
}

// What the media element reports, for failure messages.
QString mediaState(Page& page) {
    // "m.error&&" keeps the report valid while there is no error, giving null instead of throwing.
    // The two canPlayType answers help tell a format the engine can't decode from a file that
    // wasn't served.
    return evaluate(page, u"(function(m){return JSON.stringify({src:m.src.slice(0,80),"
                          u"paused:m.paused,time:m.currentTime,ready:m.readyState,"
                          u"network:m.networkState,error:m.error&&m.error.code,"
                          u"message:m.error&&m.error.message,mp3:m.canPlayType('audio/mpeg'),"
                          u"webm:m.canPlayType('video/webm')})})("_s +
                              kMedia + u")"_s);
}

// The id is pasted unescaped into a quoted script string, so it must hold no quote or backslash.
// textContent gives characters, not markup: a "<b>" shown literally comes back as "<b>", while a
// real b element leaves only its contents.
QString text(Page& page, const QString& id) {
    return evaluate(page, u"document.getElementById('"_s + id + u"').textContent"_s);
}

// "true" or "false": whether the page's body carries the layout class `name`.
QString bodyHasClass(Page& page, const QString& name) {
    return evaluate(page, u"document.body.classList.contains('"_s + name + u"')"_s);
}

QString playlistTitles(Page& page) {
    // Joining the titles lets one comparison check their number, order and wording together; an
    // empty playlist gives an empty string.
    return evaluate(page,
                    u"lyravoPage.state.playlist.map(function(e){return e.title}).join('|')"_s);
}

void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    // Only plain files are copied, not subfolders, and QFile::copy does not overwrite, so a file
    // already in the target keeps its content.
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(from + u'/' + name, to + u'/' + name);
}

void screenshot(const frmMain& main, const QString& name) {
    QTest::qWait(800); // the page and the frame painted
    // Window 0 means the whole screen, so the picture holds whatever is visible there, including
    // popups that are windows of their own.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    const QString screens = QCoreApplication::applicationDirPath() + u"/screens"_s;
    QDir().mkpath(screens);
    // Cuts the window out with 10 pixels more on each side to take in some of the frame, which
    // geometry() leaves out: a 300 by 200 window gives a 320 by 220 picture.
    screen.copy(main.geometry().adjusted(-10, -10, 10, 10))
        .save(screens + u"/page-"_s + name + u".png");
}

} // namespace

// QtTest calls init() and cleanup() around each journey and each data row, so every one gets a
// newly started player. The session with its server and the files in music_ last for the whole
// run, so a journey can meet files an earlier one left there.
class TestPlayerPage : public QObject {
    Q_OBJECT
public:
    // The folder is kept by reference and must outlive this object; main() declares it first for
    // that.
    explicit TestPlayerPage(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void localFilesPlayAndComeBackAfterARestart();
    void searchTheCatalogueAndPlay();
    void linksSearchAndPause();
    void radioTitleFollowsTheStation();
    void sizeModesAndScreenshots();
    void blueSkinScreenshot();
    void unlistedFilesAreRefused();
    void damagedPlaylistStoreIsIgnored();
    void hostTextIsShownAsText();
    void typedFileAddressPlays();
    void videoPicksItsMiniLayout_data();
    void videoPicksItsMiniLayout();
    void signInOnTheWebSite();
    void skinFromTheMenu();

private:
    frmMain* start();
    void stop();
    void stopAfterTheStart();

    const test::TestProgramFolder& folder_;
    // Null until initTestCase() has passed its platform check. If that check fails QtTest runs no
    // journey, so nothing uses the null pointer.
    std::unique_ptr<test::RealPlayerSession> session_;
    // Not owned, and only usable between start() and stop(). A page taken from it must be fetched
    // again after a restart.
    frmMain* main_ = nullptr;
    QTemporaryDir music_;
};

void TestPlayerPage::initTestCase() {
    QVERIFY2(QGuiApplication::platformName() == u"xcb", "runs on an X display (xvfb-run)");
    // The player page itself is the start page.
    session_ = std::make_unique<test::RealPlayerSession>(folder_, QStringLiteral(LYRAVO_SERVER_BIN),
                                                         QStringList());
    QVERIFY(session_->server().isRunning());
    // A real song under a name with the characters that trip up URLs.
    QVERIFY(QFile::copy(QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR) + u"/media/stairs.mp3"_s,
                        music_.path() + u"/It's 100% #1 \u00E9.mp3"_s));
}

void TestPlayerPage::init() {
    // Rewritten in full before the start, because the player takes its skin from here when it
    // starts; this also drops the blue skin or sign-in values of an earlier journey.
    folder_.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\n");
    // Each journey starts with an empty playlist.
    folder_.write(u"My Lyravo Playlists/playlist.lyv"_s, QByteArray());
    QVERIFY2(start(), "the player page did not come up");
}

void TestPlayerPage::cleanup() {
    // Runs after a failed journey too, so the next init() doesn't start a second player beside the
    // first.
    stop();
}

frmMain* TestPlayerPage::start() {
    main_ = session_->start(true);
    return main_;
}

void TestPlayerPage::stop() {
    // Cleared first, so the member never points at a window the session has already taken down.
    main_ = nullptr;
    // A failing QVERIFY returns from this helper only: the failure is recorded, but the calling
    // journey runs on.
    QVERIFY(session_->stop());
}

// For journeys that start the player their own way: the start of init() is let finish first.
void TestPlayerPage::stopAfterTheStart() {
    QTest::qWait(2000);
    stop();
}

void TestPlayerPage::localFilesPlayAndComeBackAfterARestart() {
    Page* page = &main_->page();
    const QString song = music_.path() + u"/It's 100% #1 \u00E9.mp3"_s;
    // One inner list answers one file dialog. It has to be in place before the command below makes
    // the player open that dialog.
    session_->dialogs.fileAnswers = {{song}};
    page->writeField(kPlayer, u"detect"_s, u"addfile"_s);
    // The playlist title loses the apostrophe, "It's" becoming "Its", while the percent sign, the
    // hash, the accent and the extension stay.
    QTRY_COMPARE_WITH_TIMEOUT(playlistTitles(*page), u"Its 100% #1 \u00E9.mp3"_s, kTimeout);
    evaluate(*page, u"lyravoPage.playAt('playlist', 0)"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(*page), qPrintable(mediaState(*page)), kTimeout);
    QVERIFY(evaluate(*page, kMedia + u".src"_s).startsWith(u"lyravo-media:/"_s));
    // Seeking needs the file served in ranges.
    evaluate(*page, kMedia + u".currentTime = 15"_s);
    // At least 15, not exactly 15, since the song plays on between the seek and the read.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(*page, kMedia + u".currentTime"_s).toDouble() >= 15,
                             kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(*page, u"document.title"_s).startsWith(u"Its 100%"_s),
                             kTimeout);

    // Restarted without going through init(), which would empty the stored playlist this half of
    // the journey is about.
    stop();
    QVERIFY2(start(), "the player page did not come up again");
    // The restart brought a new page, which is why this journey holds a pointer where others hold
    // a reference.
    page = &main_->page();
    QTRY_COMPARE_WITH_TIMEOUT(playlistTitles(*page), u"Its 100% #1 \u00E9.mp3"_s, kTimeout);
    // Play with the playlist back plays it from the top, the file still being served.
    page->runScript(u"play()"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(*page), qPrintable(mediaState(*page)), kTimeout);
}

void TestPlayerPage::searchTheCatalogueAndPlay() {
    Page& page = main_->page();
    // The comma joins both steps into one expression, and the text is set first because the click
    // starts the search with it.
    evaluate(page, u"(document.getElementById('search-text').value='heartbeat',"
                   u"document.getElementById('search-go').click())"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page, u"lyravoPage.state.results.map(function(r){return r.title}).join('|')"_s),
        u"Heartbeat Bass"_s, kTimeout);
    // Clicks the entry's own button, so the list's click handling is covered as well, which a
    // direct playAt() call would pass by.
    evaluate(page, u"document.querySelector('#results .entry button').click()"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
    QCOMPARE(text(page, u"now-title"_s), u"Heartbeat Bass"_s);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"document.title"_s),
                              u"Heartbeat Bass \u2013 Lyravo Player"_s, kTimeout);
}

void TestPlayerPage::linksSearchAndPause() {
    Page& page = main_->page();
    // The link goes straight to the handler, as if the page had put it in the field. The plus sign
    // stands for a space: "evening+chimes" finds "Evening Chimes".
    main_->Text2_Change(u"lyravo:search/evening+chimes"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page, u"lyravoPage.state.results.map(function(r){return r.title}).join('|')"_s),
        u"Evening Chimes"_s, kTimeout);
    evaluate(page, u"lyravoPage.playAt('results', 0)"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
    main_->Text2_Change(u"lyravo:controls/pause"_s);
    // The pause must have taken effect before "play" is sent; otherwise the last check could pass
    // on a song that never stopped.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, kMedia + u".paused"_s), u"true"_s, kTimeout);
    main_->Text2_Change(u"lyravo:controls/play"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
}

void TestPlayerPage::radioTitleFollowsTheStation() {
    Page& page = main_->page();
    evaluate(page, u"document.getElementById('tab-radio').click()"_s);
    evaluate(page, u"document.getElementById('radio-tune').click()"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
    // The player's radio window reads the status page and hands the title over.
    QTRY_VERIFY_WITH_TIMEOUT(text(page, u"now-title"_s).contains(u" - "_s), kTimeout);
    // Either of the two names is accepted, so the result does not hang on which title the station
    // reports at this moment.
    const QString title = text(page, u"now-title"_s);
    QVERIFY2(title.contains(u"Radio Lyravo House Band"_s) || title.contains(u"The Sine Sisters"_s),
             qPrintable(title));
}

void TestPlayerPage::sizeModesAndScreenshots() {
    Page& page = main_->page();
    evaluate(page, u"lyravoPage.search('')"_s);
    // An empty search lists the catalogue; waiting for more than three results also makes sure
    // that index 1 below exists.
    QTRY_VERIFY_WITH_TIMEOUT(evaluate(page, u"lyravoPage.state.results.length"_s).toInt() > 3,
                             kTimeout);
    evaluate(page, u"lyravoPage.playAt('results', 1)"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
    screenshot(*main_, u"normal"_s);

    evaluate(page, u"document.getElementById('menu-button').click()"_s);
    screenshot(*main_, u"menu"_s);
    evaluate(page, u"document.body.click()"_s);

    // The same command toggles: the first one maximises, the second, further down, restores. Each
    // is waited for, so the second never overtakes the first.
    page.writeField(kPlayer, u"detect"_s, u"fullscreen"_s);
    QTRY_VERIFY_WITH_TIMEOUT(main_->maximize == u"true"_s, kTimeout);
    // The window's own flag changes on the host's side and the layout class in the page, so both
    // are waited for separately.
    QTRY_COMPARE_WITH_TIMEOUT(bodyHasClass(page, u"large"_s), u"true"_s, kTimeout);
    screenshot(*main_, u"maximised"_s);
    page.writeField(kPlayer, u"detect"_s, u"fullscreen"_s);
    QTRY_VERIFY_WITH_TIMEOUT(main_->maximize == u"false"_s, kTimeout);

    // The page announced the kind of media, so the collapse button opens the mini player.
    QTRY_VERIFY_WITH_TIMEOUT(!main_->playmode.isEmpty(), kTimeout);
    main_->Picture5_Click();
    QTRY_COMPARE_WITH_TIMEOUT(bodyHasClass(page, u"mini"_s), u"true"_s, kTimeout);
    // Reads the computed style, so it proves that the style sheet really hides the pane and not
    // just that the class is set.
    QCOMPARE(
        evaluate(page, u"getComputedStyle(document.getElementById('playlist-pane')).display"_s),
        u"none"_s);
    screenshot(*main_, u"mini"_s);
    main_->Picture5_Click();
    QTRY_COMPARE_WITH_TIMEOUT(bodyHasClass(page, u"mini"_s), u"false"_s, kTimeout);
}

void TestPlayerPage::blueSkinScreenshot() {
    stopAfterTheStart();
    // The skin has to be on disk before the settings name it and the player starts.
    copyFolder(QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR) + u"/skins/blue"_s,
               folder_.file(u"skins/blue"_s));
    folder_.write(u"settings.lyv"_s, "[settings]\r\nskin=blue\r\n");
    QVERIFY2(start(), "the player page did not come up");
    QCOMPARE(main_->Skin, u"blue"_s);
    // The skin's language script names the theme the page takes its colours from, and texts.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(main_->page(), u"document.body.dataset.theme"_s), u"blue"_s,
                              kTimeout);
    QCOMPARE(text(main_->page(), u"tab-search"_s), u"Music"_s);
    screenshot(*main_, u"blue"_s);
}

void TestPlayerPage::unlistedFilesAreRefused() {
    Page& page = main_->page();
    const QString song = music_.path() + u"/It's 100% #1 \u00E9.mp3"_s;
    // The same song under a name that was never handed over.
    QVERIFY(QFile::copy(song, music_.path() + u"/secret.mp3"_s));
    // Handed over, then gone before the page asks for it.
    const QString gone = music_.path() + u"/gone.mp3"_s;
    QVERIFY(QFile::copy(song, gone));
    // A single dialog answer with two files, so both are handed over at once and secret.mp3 is
    // not.
    session_->dialogs.fileAnswers = {{song, gone}};
    page.writeField(kPlayer, u"detect"_s, u"addfile"_s);
    // The probes must wait until both files have arrived in the playlist.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"lyravoPage.state.playlist.length"_s), u"2"_s,
                              kTimeout);
    // The positive case comes first: it shows that the probe can succeed, which gives the refusals
    // below their meaning.
    QCOMPARE(probeMedia(page, song), u"served"_s);
    QCOMPARE(probeMedia(page, music_.path() + u"/secret.mp3"_s), u"refused"_s);
    // The path leads back to secret.mp3 by way of "..", and must not get a different answer from
    // the plain path above.
    QCOMPARE(probeMedia(page, music_.path() + u"/x/../secret.mp3"_s), u"refused"_s);
    // Having listed files inside does not make the folder itself available.
    QCOMPARE(probeMedia(page, music_.path()), u"refused"_s);
    QVERIFY(QFile::remove(gone));
    // Being handed over is not enough: the file must still exist when it is asked for.
    QCOMPARE(probeMedia(page, gone), u"refused"_s);
}

void TestPlayerPage::damagedPlaylistStoreIsIgnored() {
    stopAfterTheStart();
    // Written while no player runs, so the next start meets exactly this content.
    folder_.write(u"My Lyravo Playlists/playlist.lyv"_s, "LYRAVO-PLAYLIST 99\r\nx\r\n");
    QVERIFY2(start(), "the player page did not come up");
    Page& page = main_->page();
    QTRY_VERIFY_WITH_TIMEOUT(text(page, u"toast"_s).contains(u"could not be read"_s), kTimeout);
    QCOMPARE(evaluate(page, u"lyravoPage.state.playlist.length"_s), u"0"_s);
    // The page still works: play with nothing queued plays the catalogue from the top.
    page.runScript(u"play()"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
    QCOMPARE(text(page, u"now-title"_s), u"Concert Pitch"_s);
    folder_.write(u"My Lyravo Playlists/playlist.lyv"_s, QByteArray());
}

void TestPlayerPage::hostTextIsShownAsText() {
    Page& page = main_->page();
    const QString nasty =
        u"<img src=x onerror=\"window.ran=1\"></script><b>'\\"_s + QString(100000, u'x');
    page.runScript(u"window.ran=0;updateSongName("_s +
                   u"'<img src=x onerror=\"window.ran=1\">"
                   u"<\\/script><b>\\'\\\\"_s +
                   QString(100000, u'x') + u"')"_s);
    QTRY_COMPARE_WITH_TIMEOUT(text(page, u"now-title"_s), nasty, kTimeout);
    page.runScript(u"transparentMessage('<b onclick=x>hi</b>\\nthere')"_s);
    QTRY_COMPARE_WITH_TIMEOUT(text(page, u"toast"_s), u"<b onclick=x>hi</b>\nthere"_s, kTimeout);
    page.runScript(u"changeTrackBar('Imported Playlist: <b><i>mine</i></b>')"_s);
    // The outer b of the message becomes a real element, which the selector finds, while the i
    // tags inside it stay visible as characters.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page, u"document.querySelector('#track-bar b').textContent"_s), u"<i>mine</i>"_s,
        kTimeout);
    // No img or i element may have come from any of the three texts; the counter checked next
    // would have become 1 had the image's error handler run.
    QCOMPARE(evaluate(page, u"document.querySelectorAll('#app img, #app i').length"_s), u"0"_s);
    QCOMPARE(evaluate(page, u"window.ran"_s), u"0"_s);
}

// A file URL typed into the Open URL window plays: the user named the file to the player.
void TestPlayerPage::typedFileAddressPlays() {
    Page& page = main_->page();
    page.writeField(kPlayer, u"detect"_s, u"openurl"_s);
    // The window opens some time after the command, so its fields are touched only once it is
    // loaded.
    QTRY_VERIFY_WITH_TIMEOUT(session_->forms()->isLoaded(u"Form9"), kTimeout);
    const QString song = music_.path() + u"/It's 100% #1 \u00E9.mp3"_s;
    // Full encoding turns the space into %20, the percent sign into %25, the hash into %23 and the
    // accented letter into %C3%A9. A bare hash would end the path and start a fragment.
    session_->forms()->form9().Text1->setText(
        QUrl::fromLocalFile(song).toString(QUrl::FullyEncoded));
    session_->forms()->form9().Command1->click();
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
    // Even a typed file address reaches the media element under the player's own scheme.
    QVERIFY(evaluate(page, kMedia + u".src"_s).startsWith(u"lyravo-media:/"_s));
}

void TestPlayerPage::videoPicksItsMiniLayout_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("playmode");
    // In twips, 1440 to the inch, which makes 15 to a pixel at 96 dpi.
    QTest::addColumn<int>("miniHeightTwips");
    QTest::newRow("180 lines") << u"Test Card"_s << u"youtube180"_s << 3215;
    QTest::newRow("240 lines") << u"Colour Bars"_s << u"youtube240"_s << 4100;
}

void TestPlayerPage::videoPicksItsMiniLayout() {
    QFETCH(QString, title);
    QFETCH(QString, playmode);
    QFETCH(int, miniHeightTwips);
    Page& page = main_->page();
    evaluate(page, u"lyravoPage.search('"_s + title + u"')"_s);
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page, u"lyravoPage.state.results.map(function(r){return r.title}).join('|')"_s),
        title, kTimeout);
    evaluate(page, u"lyravoPage.playAt('results', 0)"_s);
    QTRY_VERIFY2_WITH_TIMEOUT(isPlaying(page), qPrintable(mediaState(page)), kTimeout);
    // The play mode must have reached the window before the collapse button is pressed, because it
    // decides the mini player's height.
    QTRY_COMPARE_WITH_TIMEOUT(main_->playmode, playmode, kTimeout);

    main_->Picture5_Click();
    QTRY_COMPARE_WITH_TIMEOUT(bodyHasClass(page, u"mini"_s), u"true"_s, kTimeout);
    // One pixel of tolerance at 96 dpi, since the heights are not whole pixels: 3215 twips is
    // 214.33 pixels, and a window of 214 pixels measures 3210.
    QVERIFY2(qAbs(main_->geometryTwips().height() - miniHeightTwips) <= 15,
             qPrintable(QString::number(main_->geometryTwips().height())));
    // The mini player shows the picture.
    QVERIFY(evaluate(page, u"getComputedStyle(document.getElementById('stage')).display"_s) !=
            u"none"_s);
    screenshot(*main_, u"mini-"_s + playmode);
    main_->Picture5_Click();
    QTRY_COMPARE_WITH_TIMEOUT(bodyHasClass(page, u"mini"_s), u"false"_s, kTimeout);
}

// A player server that asks for the web site's sign-in first: the player types its stored
// values into the site's page, which returns to the start page; the login window's values
// sign in from the page itself. The password never shows in the server's request log.
void TestPlayerPage::signInOnTheWebSite() {
    stopAfterTheStart();
    // A second server with its own log, so the requests counted below come from this journey
    // alone.
    test::ReferenceServer site(QStringLiteral(LYRAVO_SERVER_BIN), folder_.file(u"site.log"_s),
                               {u"--sign-in"_s, u"on"_s});
    QVERIFY(site.isRunning());
    folder_.write(u"install.ini"_s, site.installSettings());
    // Puts the shared server's settings back however the function ends, an early return from a
    // failed check included; later journeys would otherwise look for a server that is gone.
    const auto restore = qScopeGuard(
        [this] { folder_.write(u"install.ini"_s, session_->server().installSettings()); });
    folder_.write(u"settings.lyv"_s,
                  "[settings]\r\nskin=default\r\n[site]\r\ntxt1=listener\r\ntxt2=s3cret-key\r\n");
    QVERIFY2(start(), "the player page did not come up after signing in");
    Page& page = main_->page();
    // typeof gives "undefined" instead of throwing while the sign-in page, which lacks this
    // object, is still showing.
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(page, u"typeof lyravoPage"_s), u"object"_s, kTimeout);
    const QString log = site.logLines().join(u'\n');
    QVERIFY2(log.contains(u"GET\t/signin.php?return="_s), qPrintable(log));
    QVERIFY2(log.contains(u"POST\t/signin.php"_s), qPrintable(log));

    page.runScript(u"loginPlayer('Zo\u00EB \\'Q\\'', 'other-s3cret')"_s);
    QTRY_COMPARE_WITH_TIMEOUT(text(page, u"toast"_s), u"Signed in as Zo\u00EB 'Q'"_s, kTimeout);
    // One post from the stored values at the start and one from loginPlayer().
    QCOMPARE(site.logLines().filter(u"POST\t/signin.php"_s).size(), 2);
    // "s3cret" is part of both passwords, "s3cret-key" and "other-s3cret", so one search covers
    // both. The log is read again to include the second sign-in.
    QVERIFY(!site.logLines().join(u'\n').contains(u"s3cret"_s));
}

// The menu's blue skin: not yet installed, so the player asks, downloads it from the
// server, installs it and reloads the page in it.
void TestPlayerPage::skinFromTheMenu() {
    // An earlier journey may have copied this skin in, and then the player would have nothing to
    // download.
    QVERIFY(!QFileInfo::exists(folder_.file(u"skins/blue"_s)) ||
            QDir(folder_.file(u"skins/blue"_s)).removeRecursively());
    Page& page = main_->page();
    // Answers are used in order, Yes for the first message and Ok for the second, and must be
    // queued before the click.
    session_->dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Ok};
    evaluate(page, u"(document.getElementById('menu-button').click(),"
                   u"Array.from(document.querySelectorAll('#menu .menu-item'))"
                   u".find(function(b){return b.textContent==='Blue skin'}).click())"_s);
    QTRY_COMPARE_WITH_TIMEOUT(main_->playerskin, u"blue"_s, kTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(evaluate(main_->page(), u"document.body.dataset.theme"_s), u"blue"_s,
                              kTimeout);
    // An empty queue proves that both messages really appeared.
    QVERIFY(session_->dialogs.messageAnswers.isEmpty());
}

int main(int argc, char* argv[]) {
    // Declared first and so destroyed last, after the test and the application that use it.
    test::TestProgramFolder folder;
    test::allowWebEngineAsRoot();
    // Qt requires this attribute to be set before the application object is created.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Qt WebEngine accepts custom URL schemes only before the application object exists, so this
    // can't move below it.
    registerMediaScheme();
    // The journeys, with a player start each, outlast the default limit of one test.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    QApplication app(argc, argv);
    // The browsers draw as the player's own would on this machine.
    chooseRenderingBackend();
    // Created after the application, so its session and windows are gone before the application is
    // destroyed.
    TestPlayerPage test(folder);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_page.moc"

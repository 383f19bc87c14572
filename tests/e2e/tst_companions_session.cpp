// The companion windows in the real web engine against the reference server: the chat's and
// the charts' searches reaching the player page, the radio's title, the about window loaded
// in advance, and the cache clearing that keeps the server's cookie.

#include "platform/downloads.h"
#include "platform/page.h"
#include "platform/realplatform.h"
#include "platform/webenginebrowser.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Cache.h"
#include "player/windows/Charts.h"
#include "player/windows/Chat.h"
#include "player/windows/Form1.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineProfile>

#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;

namespace {

constexpr int kPageTimeout = 30000;
constexpr int kRadioTimeout = 40000; // two polls of 15 s and the loads between
const QString kPlayer = u"player"_s;
// A term that would break out of a script literal if it were not quoted.
const QString kTerm = u"it's \"q\" \\ a');document.title=('x"_s;

// Returns the arguments of the latest recorded call of that name as a JSON array, read from the
// page's hostCalls list. Before the first such call, pop() gives undefined and there is no JSON
// text, so callers poll for the value they expect.
QString lastCall(Page& page, const QString& name) {
    return evaluate(page, u"JSON.stringify(hostCalls.filter(function(c){return c.name=='"_s + name +
                              u"'}).map(function(c){return c.args}).pop())"_s);
}

// The page writes a command the way its own buttons do: the argument first.
void command(Page& page, const QString& word, const QString& argument = QString()) {
    // The word goes in last because it is what triggers the command: a poll falling between the
    // two writes would otherwise pair the new word with an old argument.
    page.writeField(kPlayer, u"transmit"_s, argument);
    page.writeField(kPlayer, u"detect"_s, word);
}

// Matches by prefix. A start that ends in a tab pins the whole request target, while one without
// it also counts longer targets.
int logCount(const test::ReferenceServer& server, const QString& start) {
    int count = 0;
    for (const QString& line : server.logLines()) {
        if (line.startsWith(start))
            ++count;
    }
    return count;
}

// Starts a fetch in the page; its answer (or "failed") lands in window[name].
void fetchInto(Page& page, const QString& path, const QString& name) {
    // The slot is reset first, so a later wait cannot be satisfied by an earlier answer under the
    // same name. Path and name are pasted into the script as they are and must not contain an
    // apostrophe or a backslash.
    page.runScript(u"window['"_s + name + u"']=undefined;fetch('"_s + path +
                   u"').then(function(r){return r.text()}).then(function(t){window['"_s + name +
                   u"']=t},function(){window['"_s + name + u"']='failed'})"_s);
}

QString fetched(Page& page, const QString& name) {
    // An unanswered fetch reads as an empty string, so an answer with an empty body would look as
    // if it were still pending.
    return evaluate(page, u"window['"_s + name + u"']===undefined?'':window['"_s + name + u"']"_s);
}

} // namespace

// The tests share one running player and its server, so each leaves the main page usable and
// closes the companion window it opened. What the main page recorded in hostCalls stays there from
// one test to the next, which matters when waiting for a call.
class TestCompanionsSession : public QObject {
    Q_OBJECT
public:
    explicit TestCompanionsSession(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void chatSearchReachesThePlayer_data();
    void chatSearchReachesThePlayer();
    void chartsSearchTravelsThroughTheProtocolHandler();
    void radioTitleChangesOnThePlayerPage();
    void preparedAboutShowsWithoutCover();
    void cacheClearingKeepsTheCookie();
    void cleanupTestCase();

private:
    Page& mainPage() { return main_->page(); }

    // Held by reference, so the folder must outlive the test object.
    const test::TestProgramFolder& folder_;
    std::unique_ptr<test::RealPlayerSession> session_;
    // This pointer and the two below are borrowed from session_ and are valid only as long as it
    // keeps the player and server running.
    test::ReferenceServer* server_ = nullptr;
    Forms* forms_ = nullptr;
    frmMain* main_ = nullptr;
};

void TestCompanionsSession::initTestCase() {
    session_ =
        std::make_unique<test::RealPlayerSession>(folder_, QStringLiteral(LYRAVO_SERVER_BIN));
    server_ = &session_->server();
    QVERIFY(server_->isRunning());
    // Puts the protocol helper into the program folder before the player starts, for the charts'
    // search. QFile::link fails if that name already exists there.
    QVERIFY(QFile::link(QStringLiteral(LYRAVO_LPROTOCOL_BIN), folder_.file(u"lprotocol"_s)));
    main_ = session_->start();
    forms_ = session_->forms();
    QVERIFY2(main_, "the player page did not come up");
}

void TestCompanionsSession::chatSearchReachesThePlayer_data() {
    QTest::addColumn<bool>("fromMiniPlayer");
    QTest::newRow("normal size") << false;
    QTest::newRow("from the mini player") << true;
}

void TestCompanionsSession::chatSearchReachesThePlayer() {
    QFETCH(bool, fromMiniPlayer);
    QVERIFY(main_);
    if (fromMiniPlayer) {
        // The play mode is set by hand, as no video is playing; the click then switches to the
        // mini player, which the next check confirms.
        main_->playmode = u"youtube180"_s;
        main_->Picture5_Click();
        QCOMPARE(main_->miniplayer, u"true"_s);
    }
    command(mainPage(), u"chat"_s);
    QTRY_VERIFY_WITH_TIMEOUT(forms_->isLoaded(u"Chat"), kPageTimeout);
    Chat& chat = forms_->chat();
    // Frame1 covers the window while its page loads, so its hiding is the sign that the page can
    // be used.
    QTRY_VERIFY_WITH_TIMEOUT(chat.Frame1->isHidden(), kPageTimeout);
    QVERIFY(chat.Timer1->isActive());
    Page& chatPage = chat.WebBrowser1().page();
    QCOMPARE(evaluate(chatPage, u"document.title"_s), u"Lyravo Chat"_s);

    // The second row needs a term of its own: the main page still holds the first row's call, and
    // an equal term would pass before anything had been sent.
    const QString term = fromMiniPlayer ? u"mini "_s + kTerm : kTerm;
    command(chatPage, u"search"_s, term);
    // The expected text is built with Qt's JSON writer, so quotes and backslashes in the term are
    // escaped as JSON.stringify does it, and the comparison covers the exact characters.
    QTRY_COMPARE_WITH_TIMEOUT(
        lastCall(mainPage(), u"makeRequest"_s),
        QString::fromUtf8(QJsonDocument(QJsonArray{1, term}).toJson(QJsonDocument::Compact)),
        kPageTimeout);
    // An emptied command field means that the host has taken the command.
    QTRY_COMPARE_WITH_TIMEOUT(chatPage.readField(kPlayer, u"detect"_s), QString(), kPageTimeout);
    // If the term's quote had closed the literal, the rest of it would have run as script and set
    // the title to x.
    QVERIFY(evaluate(mainPage(), u"document.title"_s) != u"x"_s);
    // A search from the mini player has to bring the full window back; in the normal row this just
    // confirms that nothing switched.
    QCOMPARE(main_->miniplayer, u"false"_s);
    QVERIFY(main_->isVisible());

    // A wrongly cased word stays where the page put it.
    command(chatPage, u"Search"_s, u"ignored"_s);
    // There is no event to wait for when nothing should happen, so the test gives the chat's poll
    // time to pass and then looks at the field.
    QTest::qWait(1500);
    QCOMPARE(chatPage.readField(kPlayer, u"detect"_s), u"Search"_s);
    // Closing unloads the window, so the next row starts with a freshly loaded chat.
    Q_EMIT chat.Image2->clicked();
    QVERIFY(!forms_->isLoaded(u"Chat"));
}

void TestCompanionsSession::chartsSearchTravelsThroughTheProtocolHandler() {
    QVERIFY(main_);
    command(mainPage(), u"showcharts"_s);
    QTRY_VERIFY_WITH_TIMEOUT(forms_->isLoaded(u"Charts"), kPageTimeout);
    Charts& charts = forms_->charts();
    QTRY_VERIFY_WITH_TIMEOUT(charts.Frame1->isHidden(), kPageTimeout);
    Page& chartsPage = charts.WebBrowser1().page();
    QCOMPARE(evaluate(chartsPage, u"document.title"_s), u"Lyravo Charts"_s);

    command(chartsPage, u"search"_s, u"Midnight City - M83"_s);
    QTRY_COMPARE_WITH_TIMEOUT(lastCall(mainPage(), u"makeRequest"_s),
                              u"[1,\"Midnight City - M83\"]"_s, kPageTimeout);
    QTRY_COMPARE_WITH_TIMEOUT(chartsPage.readField(kPlayer, u"detect"_s), QString(), kPageTimeout);
    Q_EMIT charts.Image2->clicked();
    QVERIFY(!forms_->isLoaded(u"Charts"));
}

void TestCompanionsSession::radioTitleChangesOnThePlayerPage() {
    QVERIFY(main_);
    command(mainPage(), u"beginradioupdate"_s, server_->base() + u"/radio/7.html"_s);
    // The title arrives URL-encoded, with plus for a blank, %2D for the hyphen and %2C for the
    // comma. The part after Track+ is left open because it changes between polls.
    QTRY_VERIFY_WITH_TIMEOUT(lastCall(mainPage(), u"updateSongName"_s).startsWith(u"[\"Track+"_s),
                             kPageTimeout);
    const QString first = lastCall(mainPage(), u"updateSongName"_s);
    // The title contains a comma of its own; the ending shows that the text behind it was not cut
    // off.
    QVERIFY2(first.endsWith(u"+%2D+The+Lyravo+Band%2C+live\"]"_s), qPrintable(first));
    // A different title proves that the station is read again and not just once at the start.
    QTRY_VERIFY_WITH_TIMEOUT(lastCall(mainPage(), u"updateSongName"_s) != first, kRadioTimeout);

    command(mainPage(), u"stopradioupdate"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!forms_->isLoaded(u"songtitle"), kPageTimeout);
}

void TestCompanionsSession::preparedAboutShowsWithoutCover() {
    QVERIFY(main_);
    // The closing tab keeps requests with a longer query out of the count.
    const QString aboutRequest = u"GET\t/v2/upgrade/about.php?version=2.00\t"_s;
    command(mainPage(), u"prepare"_s);
    QTRY_VERIFY_WITH_TIMEOUT(forms_->isLoaded(u"Form1"), kPageTimeout);
    Form1& about = forms_->form1();
    QVERIFY(!about.isVisible());
    // Waiting for the cover to go ensures that the page has loaded, and so that its request is in
    // the log, before the count below.
    QTRY_VERIFY_WITH_TIMEOUT(about.Frame1->isHidden(), kPageTimeout);
    QCOMPARE(logCount(*server_, aboutRequest), 1);

    command(mainPage(), u"about"_s);
    QTRY_VERIFY_WITH_TIMEOUT(about.isVisible(), kPageTimeout);
    // Checked without waiting: the page was loaded in advance, so the cover must not come back
    // even briefly.
    QVERIFY(about.Frame1->isHidden());
    QCOMPARE(about.WebBrowser1().page().title(), u"About Lyravo"_s);
    // Still one request, so showing the window used the prepared page and did not load it again.
    QCOMPARE(logCount(*server_, aboutRequest), 1);
    Q_EMIT about.Image2->clicked();
    QVERIFY(!forms_->isLoaded(u"Form1"));
}

// The downloads' cache goes at once, the engine's at the next start (the open pages keep
// working); what the server set as a cookie survives.
void TestCompanionsSession::cacheClearingKeepsTheCookie() {
    QVERIFY(main_);
    Page& page = mainPage();
    const QString cachedRequest = u"GET\t/v2/cached\t"_s;
    fetchInto(page, u"/v2/cached"_s, u"first"_s);
    QTRY_COMPARE_WITH_TIMEOUT(fetched(page, u"first"_s), u"cached 1"_s, kPageTimeout);
    fetchInto(page, u"/v2/cached"_s, u"second"_s);
    QTRY_COMPARE_WITH_TIMEOUT(fetched(page, u"second"_s), u"cached 1"_s, kPageTimeout);
    // The second fetch got the same answer without a second request, so it came from the engine's
    // cache. The checks after the clearing rest on this.
    QCOMPARE(logCount(*server_, cachedRequest), 1);
    // The cookie is read before the clearing as well; otherwise the later check could not tell a
    // kept cookie from one that was set afresh.
    fetchInto(page, u"/v2/cookie"_s, u"cookieBefore"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!fetched(page, u"cookieBefore"_s).isEmpty(), kPageTimeout);
    QCOMPARE(fetched(page, u"cookieBefore"_s), u"lyravo-kept=yes"_s);
    const QString downloaded = main_->DownloadFile(server_->base() + u"/register.php"_s);
    QVERIFY(QFileInfo::exists(downloaded));
    QVERIFY(session_->services().downloads.cacheEntries().contains(server_->base() +
                                                                   u"/register.php"_s));

    command(page, u"cache"_s);
    QTRY_VERIFY_WITH_TIMEOUT(forms_->isLoaded(u"Cache"), kPageTimeout);
    QVERIFY(!forms_->cache().isVisible());
    // By the time the Cache window counts as loaded the downloads are already gone, so neither
    // this check nor the next one polls.
    QVERIFY(!QFileInfo::exists(downloaded));
    QVERIFY(session_->services().downloads.cacheEntries().isEmpty());

    // The engine's cache is emptied at the next start; the open page keeps loading meanwhile.
    const QString engineCache = WebEngineBrowser::sharedProfile().cachePath();
    // The .clear entry beside the cache folder is the mark left for the next start. The folder
    // itself is in use by the running engine.
    QVERIFY(QFile::exists(engineCache + u".clear"_s));
    fetchInto(page, u"/v2/cached"_s, u"after"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!fetched(page, u"after"_s).isEmpty(), kPageTimeout);
    // The fetch still gives the first answer, in line with a clearing that has been put off.
    QCOMPARE(fetched(page, u"after"_s), u"cached 1"_s);
    fetchInto(page, u"/v2/cookie"_s, u"cookie"_s);
    QTRY_VERIFY_WITH_TIMEOUT(!fetched(page, u"cookie"_s).isEmpty(), kPageTimeout);
    QCOMPARE(fetched(page, u"cookie"_s), u"lyravo-kept=yes"_s);
    // A search still reaches the server.
    page.runScript(u"makeRequest(1, 'after the cache')"_s);
    // The search term is new to this test, so a count of one can come only from the call just
    // made; blanks appear as %20 in the logged target.
    QTRY_VERIFY_WITH_TIMEOUT(
        logCount(*server_, u"GET\t/v2/search?kind=1&q=after%20the%20cache"_s) == 1, kPageTimeout);
}

void TestCompanionsSession::cleanupTestCase() {
    // Qt runs this slot even after initTestCase has failed, so the session may not exist.
    if (session_)
        QVERIFY(session_->stop());
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestCompanionsSession>(argc, argv);
}

#include "tst_companions_session.moc"

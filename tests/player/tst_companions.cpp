// The companion windows against fake services: chat, charts, cache, login, radio, AutoTweet,
// about and message centre, each opened the way the player page opens it.

#include "common/installsettings.h"
#include "common/programfolder.h"
#include "common/twips.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Cache.h"
#include "player/windows/Charts.h"
#include "player/windows/Chat.h"
#include "player/windows/Form1.h"
#include "player/windows/Form2.h"
#include "player/windows/Form3.h"
#include "player/windows/Form5.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/companions.h"
#include "player/windows/pictures.h"
#include "player/windows/songtitle.h"
#include "tests/support/playerfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Every expected address below is put together from this base, so a changed default server moves
// the expectations with it.
const QString kBase = QString::fromUtf16(kDefaultServerBase);
const QString kPlayerForm = u"player"_s;

// A player on fake services with shortcuts to what these tests look at. Each test that opens a
// window builds its own on its stack, so no window, script or request is carried over from one
// test or data row to the next.
class Player : public test::PolledPlayer {
public:
    // The browser created last: the one of the window opened last.
    test::FakeBrowser& newestBrowser() { return platform.browser(platform.browserCount() - 1); }
    // A reference to the player page's own list, so a test can clear it just before the step it
    // checks and then compare the exact scripts that step ran.
    QStringList& mainScripts() { return page().scripts; }
    // Opens the companion window of `command`, its page at `location` (the window's own start
    // when empty) and a document of `documentOrigin` answering there.
    test::FakeBrowser& openCompanionOn(const QString& command, const QString& location,
                                       const QString& documentOrigin) {
        // The parameter hides the inherited method of the same name; without this-> the call would
        // be applied to the string.
        this->command(command);
        test::FakeBrowser& browser = newestBrowser();
        // The address has to be in place before the completion signal goes out, because the signal
        // carries it to the window. An empty location leaves the window at the page it opened by
        // itself.
        if (!location.isEmpty())
            browser.location = location;
        Q_EMIT browser.documentComplete(browser.location);
        // The origin changes only after the completion has been handled. The address can therefore
        // still look like the window's own while the document behind it already belongs to another
        // site.
        browser.fakePage.documentOrigin = documentOrigin;
        return browser;
    }
};

// Puts a request into the page the way a site does: the argument in "transmit", the word in
// "detect". The word goes in last because it marks the request as present, and by then the
// argument must already belong to it.
void setRequest(test::FakePage& page, const QString& word, const QString& argument) {
    page.fields.insert({kPlayerForm, u"transmit"_s}, argument);
    page.fields.insert({kPlayerForm, u"detect"_s}, word);
}

// A field that was emptied and one that was never set both read as an empty string, and QCOMPARE
// takes that as equal to QString(). Comparing with QString() thus means that no request is
// waiting.
QString detect(test::FakePage& page) {
    return page.fields.value({kPlayerForm, u"detect"_s});
}

// Where a companion opens: the player's position moved by (4000, 2500) twips.
QPoint besidePlayer(frmMain& main) {
    const QRect player = main.geometryTwips();
    // The shift is added in twips and only the sum is turned into pixels, so rounding happens
    // once. At 15 twips to the pixel a player at (120, 90) lies at (1800, 1350); moved, that is
    // (5800, 3850), or pixel (387, 257).
    return twipsToPixels(player.left() + 4000, player.top() + 2500, main.twipsPerPixel());
}

// Asks for the cover's own hidden state and not isVisible(), which is false for any child of a
// window that is not shown. The prepared about window and the message centre are checked while
// still invisible.
bool covered(const LoadingCover* cover) {
    return !cover->isHidden();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without that ending, which then runs once for each row.
class TestCompanions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void windowsLookAsDesigned_data();
    void windowsLookAsDesigned();

    void companionRequests_data();
    void companionRequests();
    void chatSearchLeavesTheMiniPlayer();
    void companionsPollOnlyTheirOwnSite_data();
    void companionsPollOnlyTheirOwnSite();
    void chatWaitsForItsPageChartsDoesNot();
    void navigationErrorClosesTheWindow_data();
    void navigationErrorClosesTheWindow();
    void closedWindowPollsNoMore();
    void lookNowTakesARequestAtOnce_data();
    void lookNowTakesARequestAtOnce();
    void lookNowDuringATickIsNotLost_data();
    void lookNowDuringATickIsNotLost();
    void foreignLookNowAsksForNothing_data();
    void foreignLookNowAsksForNothing();
    void companionsOpenBesideThePlayerAnew_data();
    void companionsOpenBesideThePlayerAnew();
    void shareButton_data();
    void shareButton();

    void cacheKeepsOnlyCookies();

    void loginHandsValuesToThePage_data();
    void loginHandsValuesToThePage();
    void loginWithoutUserName();
    void loginCloseButtonKeepsTheValues();
    void registrationLinkOpensSitePage();

    void radioTitle_data();
    void radioTitle();
    void radioSendsShortTitlesOnly_data();
    void radioSendsShortTitlesOnly();
    void radioFollowsTheStation();
    void radioReadsOnlyWebDocuments_data();
    void radioReadsOnlyWebDocuments();

    void autoTweetRules_data();
    void autoTweetRules();
    void autoTweetValuesReachTheSettingsAtClose();

    void preparedAboutShowsWithoutCover();
    void messageCentreUncoversOnItsDocument_data();
    void messageCentreUncoversOnItsDocument();

    void shutdownUnloadsEveryCompanion();
};

// The "name" column serves twice: as the key under which the forms keep the window and as the
// window's object name. AutoTweet is the one row with an ordinary frame, so the mask checks are
// skipped for it.
void TestCompanions::windowsLookAsDesigned_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("frameless");

    QTest::newRow("chat") << u"chat"_s << u"Chat"_s << u"Lyravo Chat"_s << QSize(611, 334) << true;
    QTest::newRow("charts") << u"showcharts"_s << u"Charts"_s << u"Lyravo Charts"_s
                            << QSize(611, 334) << true;
    QTest::newRow("login") << u"login"_s << u"Form5"_s << u"Lyravo - Login"_s << QSize(335, 93)
                           << true;
    QTest::newRow("about") << u"about"_s << u"Form1"_s << u"About Lyravo"_s << QSize(249, 228)
                           << true;
    QTest::newRow("autotweet") << u"autotweet"_s << u"Form2"_s << u"Lyravo AutoTweet"_s
                               << QSize(233, 173) << false;
}

void TestCompanions::windowsLookAsDesigned() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QFETCH(bool, frameless);
    Player player;
    player.command(command, QString());
    QVERIFY(player.forms.isLoaded(name));
    // Looks the window up among those loaded, so the checks work on a plain QWidget whatever its
    // class. The pointer stays null if no object name matches.
    QWidget* window = nullptr;
    for (QWidget* w : player.forms.loadedWindows()) {
        if (w->objectName() == name)
            window = w;
    }
    // A failed QVERIFY returns from the test, so nothing below can use a null window.
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->size(), size);
    QCOMPARE(window->windowFlags().testFlag(Qt::FramelessWindowHint), frameless);
    if (frameless) {
        // Clipped to the rounded rectangle, the last row and column left out.
        QVERIFY(!window->mask().isEmpty());
        // The corner pixel is cut away by the rounding, while a point in the middle near the lower
        // edge must remain. For the chat, 611 by 334, that point is (305, 331), two rows above the
        // last one.
        QVERIFY(!window->mask().contains(QPoint(0, 0)));
        QVERIFY(window->mask().contains(QPoint(size.width() / 2, size.height() - 3)));
        // A frameless window has no title bar to offer minimising, yet the window flag has to be
        // set all the same.
        QVERIFY(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    }
}

// One table for the two polled pages: the words compare exactly, "url" opens web addresses
// only, and a search term goes on as one literal: into the player page's script from the
// chat, to the protocol handler from the charts.
void TestCompanions::companionRequests_data() {
    QTest::addColumn<QString>("window"); // "chat" or "charts"
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<bool>("taken");              // "detect" emptied
    QTest::addColumn<QStringList>("mainScripts"); // run in the player page
    QTest::addColumn<QStringList>("handedOver");  // arguments of lprotocol, once per start
    QTest::addColumn<QStringList>("opened");

    // The three scripts a search runs in the player page, in this order, since the lists are
    // compared whole. The literal is passed in already escaped, so each row spells out the
    // escaping it expects.
    const auto chatSearch = [](const QString& literal) {
        return QStringList{u"searchTabSelect()"_s, u"lock=false"_s,
                           u"makeRequest(1, '"_s + literal + u"')"_s};
    };
    // The charts hand the term over as a program argument and not as script text, so it is
    // expected without any escaping.
    const auto chartsSearch = [](const QString& term) {
        return QStringList{u"lyravo:search/"_s + term};
    };
    // A request both windows answer alike, with neither script nor protocol handler.
    const auto bothWindows = [](const char* name, const QString& word, const QString& argument,
                                bool taken, const QStringList& opened) {
        // One call makes two rows, such as "chat: url https" and "charts: url https", so neither
        // window can drift from the other on a request they share.
        for (const QString& window : {u"chat"_s, u"charts"_s})
            QTest::addRow("%s: %s", qPrintable(window), name)
                << window << word << argument << taken << QStringList() << QStringList() << opened;
    };

    QTest::newRow("chat: search of two words")
        << u"chat"_s << u"search"_s << u"two words"_s << true << chatSearch(u"two words"_s)
        << QStringList() << QStringList();
    QTest::newRow("charts: search of two words")
        << u"charts"_s << u"search"_s << u"two words"_s << true << QStringList()
        << chartsSearch(u"two words"_s) << QStringList();
    // Inside a single-quoted script literal the backslash, the apostrophe and the line breaks need
    // escaping and the double quote does not. So it's becomes it\'s, the backslash is doubled, and
    // CR LF turns into the four characters \r\n. Without that, the apostrophe before the bracket
    // would end the literal and the rest would run as script.
    QTest::newRow("chat: search with quotes, backslashes and line breaks")
        << u"chat"_s << u"search"_s << u"it's \\\" a\r\nb');alert('x"_s << true
        << chatSearch(u"it\\'s \\\\\" a\\r\\nb\\');alert(\\'x"_s) << QStringList() << QStringList();
    // The same term as in the chat row above, expected unchanged here: line break and quotes stay
    // within one argument.
    QTest::newRow("charts: search with quotes, backslashes and line breaks")
        << u"charts"_s << u"search"_s << u"it's \\\" a\r\nb');alert('x"_s << true << QStringList()
        << chartsSearch(u"it's \\\" a\r\nb');alert('x"_s) << QStringList();
    // A long term must arrive whole, neither cut short nor split.
    QTest::newRow("chat: search of 100 000 characters")
        << u"chat"_s << u"search"_s << QString(100000, u'y') << true
        << chatSearch(QString(100000, u'y')) << QStringList() << QStringList();
    QTest::newRow("charts: search of 100 000 characters")
        << u"charts"_s << u"search"_s << QString(100000, u'y') << true << QStringList()
        << chartsSearch(QString(100000, u'y')) << QStringList();
    bothWindows("Search with a capital stays", u"Search"_s, u"a"_s, false, {});
    bothWindows("url https", u"url"_s, u"https://example.org/a?b=1"_s, true,
                {u"https://example.org/a?b=1"_s});
    // Schemes compare without regard to letter case, unlike the request words. The address itself
    // is opened exactly as written, capitals included.
    bothWindows("url with the scheme in capitals", u"url"_s, u"HTTP://example.org/"_s, true,
                {u"HTTP://example.org/"_s});
    // A refused address still counts as taken. The word is emptied although nothing opens, so the
    // same request does not come up again at the next tick.
    bothWindows("url file: opens nothing", u"url"_s, u"file:///etc/passwd"_s, true, {});
    bothWindows("url javascript: opens nothing", u"url"_s, u"javascript:alert(1)"_s, true, {});
    bothWindows("url bare path opens nothing", u"url"_s, u"/home/ann/song.mp3"_s, true, {});
    bothWindows("url without a host opens nothing", u"url"_s, u"http://"_s, true, {});
    // An unknown word is left in the field, which is how these rows tell "not understood" from
    // "understood and refused".
    bothWindows("URL in capitals stays", u"URL"_s, u"https://example.org/"_s, false, {});
    bothWindows("word of the main page stays", u"message"_s, u"hi"_s, false, {});
    // Words are not trimmed before they are compared, so one trailing blank is enough to make a
    // word unknown.
    bothWindows("search with a trailing blank stays", u"search "_s, u"a"_s, false, {});
}

void TestCompanions::companionRequests() {
    QFETCH(QString, window);
    QFETCH(QString, word);
    QFETCH(QString, argument);
    QFETCH(bool, taken);
    QFETCH(QStringList, mainScripts);
    QFETCH(QStringList, handedOver);
    QFETCH(QStringList, opened);
    const bool chat = window == u"chat";
    Player player;
    player.command(chat ? u"chat"_s : u"showcharts"_s);
    test::FakeBrowser& browser = player.newestBrowser();
    // The chat polls once its page has come; the charts window from its load on.
    if (chat)
        Q_EMIT browser.documentComplete(kBase + u"/chat/blab.php"_s);
    // Opening the window may have run scripts in the player page already; only those caused by the
    // request below are to be compared.
    player.mainScripts().clear();

    setRequest(browser.fakePage, word, argument);
    // The tick is called by hand so that the test need not wait for the interval. The timer is
    // remembered to check afterwards that it still runs.
    QTimer* poll = nullptr;
    if (chat) {
        player.forms.chat().Timer1_Timer();
        poll = player.forms.chat().Timer1;
    } else {
        player.forms.charts().Timer1_Timer();
        poll = player.forms.charts().Timer1;
    }

    // A request that was taken leaves an empty field, any other leaves its word in place.
    QCOMPARE(detect(browser.fakePage), taken ? QString() : word);
    QCOMPARE(player.platform.shell.opened, opened);
    QCOMPARE(player.mainScripts(), mainScripts);
    QStringList handed;
    // Collects the arguments of every start into one list. A term split at its blank would show up
    // as an extra element: "two words" must come as the single argument "lyravo:search/two words".
    for (const test::StartedProgram& started : std::as_const(player.platform.shell.started)) {
        QCOMPARE(started.program, inProgramFolder(u"lprotocol"));
        QCOMPARE(started.workingFolder, QString());
        handed += started.arguments;
    }
    QCOMPARE(handed, handedOver);
    // The answer goes to the player page, the shell or the protocol handler; nothing is run in the
    // companion's own page.
    QVERIFY(browser.fakePage.scripts.isEmpty());
    // Neither a taken, a refused nor an unknown request may end the polling.
    QVERIFY(poll->isActive());
}

// A search asked for in the chat is carried out in the player window, so the player has to come
// back from its mini form for the result to be seen.
void TestCompanions::chatSearchLeavesTheMiniPlayer() {
    Player player;
    frmMain& main = player.main();
    main.playmode = u"youtube180"_s;
    main.Picture5_Click();
    // Confirms the starting point: if the click had not led to the mini player, the check for
    // "false" further down would prove nothing. The flag is a string, not a bool.
    QCOMPARE(main.miniplayer, u"true"_s);
    player.command(u"chat"_s);
    Chat& chat = player.forms.chat();
    test::FakeBrowser& browser = player.newestBrowser();
    Q_EMIT browser.documentComplete(kBase + u"/chat/blab.php"_s);
    player.mainScripts().clear();

    setRequest(browser.fakePage, u"search"_s, u"from the chat"_s);
    chat.Timer1_Timer();

    QCOMPARE(main.miniplayer, u"false"_s);
    QVERIFY(main.isVisible());
    // Looks for single scripts and not for the exact list, because leaving the mini player adds
    // scripts of its own to those of the search.
    QVERIFY(player.mainScripts().contains(u"makeRequest(1, 'from the chat')"_s));
    QVERIFY(player.mainScripts().contains(u"miniplayerClose()"_s));
}

// A link in the chat or the charts leads anywhere; a page that is not of the window's own
// site asks for nothing, and neither does a foreign document that arrived after the look.
void TestCompanions::companionsPollOnlyTheirOwnSite_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("documentOrigin");
    QTest::addColumn<bool>("taken");

    const QString foreign = u"http://evil.example/page.html"_s;
    for (const QString& command : {u"chat"_s, u"showcharts"_s}) {
        // The row title is formatted with %s, which needs a plain character pointer, so the bytes
        // are kept in a variable that lives as long as the rows are being added.
        const QByteArray name = command.toUtf8();
        QTest::addRow("%s, own page", name.constData()) << command << QString() << kBase << true;
        // The address is foreign while the document still claims the window's own site, so only
        // the check of the address can turn this request down.
        QTest::addRow("%s, linked page", name.constData()) << command << foreign << kBase << false;
        // The host here ends in evil.example, and what looks like an address with a port is merely
        // its beginning. Comparing only the start of the text would accept it.
        QTest::addRow("%s, look-alike host", name.constData())
            << command << u"http://127.0.0.1:8470.evil.example/"_s << kBase << false;
        // The reverse case: the address is the window's own and the document is foreign, so only
        // the check made against the document itself can turn the request down.
        QTest::addRow("%s, foreign document after the look", name.constData())
            << command << QString() << u"http://evil.example"_s << false;
    }
}

void TestCompanions::companionsPollOnlyTheirOwnSite() {
    QFETCH(QString, command);
    QFETCH(QString, location);
    QFETCH(QString, documentOrigin);
    QFETCH(bool, taken);
    Player player;
    test::FakeBrowser& browser = player.openCompanionOn(command, location, documentOrigin);
    player.mainScripts().clear();

    // An address that the window would open if its own page asked for it, so a refusal can only
    // come from where the page belongs.
    setRequest(browser.fakePage, u"url"_s, u"https://example.org/"_s);
    if (command == u"chat")
        player.forms.chat().Timer1_Timer();
    else
        player.forms.charts().Timer1_Timer();

    // Both sides of a refusal are checked: nothing is opened, and the word stays in the foreign
    // page's field, since emptying it would already be a write into that page.
    QCOMPARE(player.platform.shell.opened.isEmpty(), !taken);
    QCOMPARE(detect(browser.fakePage).isEmpty(), taken);
}

// The chat polls only once its page has come; the charts window polls from its load on.
void TestCompanions::chatWaitsForItsPageChartsDoesNot() {
    Player player;
    player.command(u"chat"_s);
    Chat& chat = player.forms.chat();
    test::FakeBrowser& chatBrowser = player.newestBrowser();
    QCOMPARE(chatBrowser.navigations.size(), 1);
    QCOMPARE(chatBrowser.navigations.first().url, kBase + u"/chat/blab.php"_s);
    QCOMPARE(chatBrowser.navigations.first().headers, QString());
    QCOMPARE(chat.Timer1->interval(), 500);
    // Opening the chat starts the navigation but not the timer; only the completed document does
    // that.
    QVERIFY(!chat.Timer1->isActive());
    QVERIFY(covered(chat.Frame1));
    QCOMPARE(chat.Frame1->Label1->text(), u"Loading..."_s);
    // A page that never loads keeps its cover and is never asked.
    QTest::qWait(700);
    QVERIFY(covered(chat.Frame1));
    // The wait of 700 ms is longer than the 500 ms interval, so a timer that was running by
    // mistake would have read the field by now.
    QVERIFY(chatBrowser.fakePage.fieldReads.isEmpty());

    Q_EMIT chatBrowser.documentComplete(kBase + u"/chat/blab.php"_s);
    QVERIFY(chat.Timer1->isActive());
    QVERIFY(!covered(chat.Frame1));

    player.command(u"showcharts"_s);
    Charts& charts = player.forms.charts();
    test::FakeBrowser& chartsBrowser = player.newestBrowser();
    QCOMPARE(chartsBrowser.navigations.first().url, kBase + u"/v2/playercharts.php"_s);
    QVERIFY(charts.Timer1->isActive());
    // The cover and the poll are independent in the charts window: it is still covered here
    // although its timer already runs.
    QVERIFY(covered(charts.Frame1));
    // A request set before the page has completed is handled already.
    setRequest(chartsBrowser.fakePage, u"search"_s, u"early"_s);
    charts.Timer1_Timer();
    // One start of the protocol handler shows that the early search was carried out while the page
    // was still loading.
    QCOMPARE(player.platform.shell.started.size(), 1);
    Q_EMIT chartsBrowser.documentComplete(kBase + u"/v2/playercharts.php"_s);
    QVERIFY(!covered(charts.Frame1));
}

// Each window is tried twice, once failing before any document has come and once after a completed
// load, because a later failure must close it just the same.
void TestCompanions::navigationErrorClosesTheWindow_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("afterLoad");
    QTest::addColumn<QString>("message");

    QTest::newRow("chat page unreachable")
        << u"chat"_s << u"Chat"_s << false << u"Chat currently unavailable."_s;
    QTest::newRow("chat navigation failing later")
        << u"chat"_s << u"Chat"_s << true << u"Chat currently unavailable."_s;
    QTest::newRow("charts page unreachable")
        << u"showcharts"_s << u"Charts"_s << false << u"Charts currently unavailable."_s;
    QTest::newRow("charts navigation failing later")
        << u"showcharts"_s << u"Charts"_s << true << u"Charts currently unavailable."_s;
}

void TestCompanions::navigationErrorClosesTheWindow() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(bool, afterLoad);
    QFETCH(QString, message);
    Player player;
    player.command(command);
    test::FakeBrowser& browser = player.newestBrowser();
    // Fetched while the window is still loaded, because the check after the error must not go
    // through the forms again. That check reads the timer of a closed window, so it relies on the
    // object still existing at that point.
    QTimer* timer = name == u"Chat" ? player.forms.chat().Timer1 : player.forms.charts().Timer1;
    if (afterLoad)
        Q_EMIT browser.documentComplete(browser.location);

    Q_EMIT browser.navigateError(browser.location, -105);

    QVERIFY(!player.forms.isLoaded(name));
    // Exactly one message may appear, and the window must be gone as well.
    QCOMPARE(player.platform.dialogs.messages.size(), 1);
    const test::MessageShown& shown = player.platform.dialogs.messages.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.icon, MessageIcon::None);
    QCOMPARE(shown.title, u"Lyravo Player"_s);
    QVERIFY(!timer->isActive());
    // A second error from the closed window's browser says nothing more.
    Q_EMIT browser.navigateError(browser.location, -105);
    // The closed window's browser can still send signals, so the count has to stay at one.
    QCOMPARE(player.platform.dialogs.messages.size(), 1);
}

void TestCompanions::closedWindowPollsNoMore() {
    Player player;
    player.command(u"chat"_s);
    // A QPointer turns null when its object is destroyed, which lets the test tell a window that
    // is merely unloaded from one that is gone.
    QPointer<Chat> chat = &player.forms.chat();
    test::FakeBrowser& browser = player.newestBrowser();
    Q_EMIT browser.documentComplete(browser.location);
    QVERIFY(chat->Timer1->isActive());

    Q_EMIT chat->Image2->clicked();
    QVERIFY(!player.forms.isLoaded(u"Chat"));
    // Unloading takes the window off the forms' list at once, while the object itself is still
    // there. That is why a late tick or a late signal can reach it and has to be harmless.
    QVERIFY(chat);
    QVERIFY(!chat->Timer1->isActive());
    setRequest(browser.fakePage, u"url"_s, u"https://example.org/"_s);
    // Counted after the close and before the late tick, so a single further read of the page would
    // show.
    const qsizetype reads = browser.fakePage.fieldReads.size();
    // Stands for a tick that comes after the window has closed. A request is waiting in the page,
    // and it must be neither read nor carried out.
    chat->Timer1_Timer();
    // A document that completes late would normally start the poll; for a closed window it must
    // not.
    Q_EMIT browser.documentComplete(browser.location);
    QVERIFY(!chat->Timer1->isActive());
    QCOMPARE(browser.fakePage.fieldReads.size(), reads);
    QVERIFY(player.platform.shell.opened.isEmpty());
}

namespace {

// The rows are command words, not form names: the charts window is opened by "showcharts".
QStringList companionWindowRows() {
    return {u"chat"_s, u"showcharts"_s};
}

// Any command other than "chat" gives the timer of the charts, so this is meant only for the two
// commands listed above.
QTimer& companionTimer(Player& player, const QString& command) {
    return command == u"chat" ? *player.forms.chat().Timer1 : *player.forms.charts().Timer1;
}

} // namespace

// Each window watches "detect" in its own site's documents; a look takes the request at
// once, and the window's timer becomes a slow safety read until the next document.
void TestCompanions::lookNowTakesARequestAtOnce_data() {
    QTest::addColumn<QString>("command");
    for (const QString& command : companionWindowRows())
        QTest::newRow(command.toUtf8().constData()) << command;
}

void TestCompanions::lookNowTakesARequestAtOnce() {
    QFETCH(QString, command);
    Player player;
    player.command(command);
    test::FakeBrowser& browser = player.newestBrowser();
    // The watch is set up when the window loads, before a document has completed. It names the
    // field as form and field joined by a dot, "player.detect", together with the one site whose
    // documents may raise a look.
    QCOMPARE(browser.watched, (QStringList{kPlayerForm + u".detect"_s, kBase}));
    Q_EMIT browser.documentComplete(browser.location);
    QTimer& timer = companionTimer(player, command);
    // The interval before the first look is kept because the test expects exactly this value back
    // after the next document.
    const auto fast = timer.intervalAsDuration();

    setRequest(browser.fakePage, u"url"_s, u"https://example.org/"_s);
    browser.raiseLookNow();
    // No tick was called by hand, so the opened address can only come from the look.
    QCOMPARE(player.platform.shell.opened, QStringList{u"https://example.org/"_s});
    QCOMPARE(detect(browser.fakePage), QString());
    // The timer slows down but does not stop, so a request whose look went missing would still be
    // found.
    QCOMPARE(timer.intervalAsDuration(), CompanionPoll::kSafetyReadInterval);
    QVERIFY(timer.isActive());

    // A new document has not raised a look yet, so the poll returns to its first interval for it.
    Q_EMIT browser.documentComplete(browser.location);
    QCOMPARE(timer.intervalAsDuration(), fast);
    QVERIFY(timer.isActive());
}

// The page answers its emptied field with its next request and a look while the tick still
// runs: that look runs one more tick after it.
void TestCompanions::lookNowDuringATickIsNotLost_data() {
    // Columns and rows go into the table of whichever test is running, so calling the other data
    // slot gives this test the same two rows.
    lookNowTakesARequestAtOnce_data();
}

void TestCompanions::lookNowDuringATickIsNotLost() {
    QFETCH(QString, command);
    Player player;
    player.command(command);
    test::FakeBrowser& browser = player.newestBrowser();
    Q_EMIT browser.documentComplete(browser.location);
    // Holds the one follow-up request. Taking it out empties the list, which ends the chain after
    // the second request.
    QStringList next{u"https://example.org/2"_s};
    // Plays a page that reacts at the moment its field is emptied, which is in the middle of the
    // window's tick. The window must have read the argument before it empties the word, because
    // "transmit" is replaced right here; otherwise the first address would be lost and the second
    // opened in its place.
    browser.fakePage.onWrite = [&](const QString& form, const QString& field, const QString& text) {
        // Reacts only to the emptying of "detect" in the player form and only while a follow-up is
        // left. The second emptying finds the list empty and returns.
        if (form != kPlayerForm || field != u"detect"_s || !text.isEmpty() || next.isEmpty())
            return;
        setRequest(browser.fakePage, u"url"_s, next.takeFirst());
        browser.raiseLookNow();
    };
    setRequest(browser.fakePage, u"url"_s, u"https://example.org/1"_s);
    browser.raiseLookNow();
    // Both addresses arrive, each once and in the order asked. A look dropped because a tick was
    // running would leave the second one waiting in the field.
    QCOMPARE(player.platform.shell.opened,
             (QStringList{u"https://example.org/1"_s, u"https://example.org/2"_s}));
    QCOMPARE(detect(browser.fakePage), QString());
    QVERIFY(companionTimer(player, command).isActive());
}

// A look from a page of another site, or from a foreign document that arrived after the
// host's look at the address, reads nothing and carries out nothing.
void TestCompanions::foreignLookNowAsksForNothing_data() {
    // The two rows for each window separate the two checks: in the first the address is foreign,
    // in the second only the document is.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("documentOrigin");

    for (const QString& command : companionWindowRows()) {
        const QByteArray name = command.toUtf8();
        QTest::addRow("%s, linked page", name.constData())
            << command << u"http://evil.example/page.html"_s << kBase;
        QTest::addRow("%s, foreign document after the look", name.constData())
            << command << QString() << u"http://evil.example"_s;
    }
}

void TestCompanions::foreignLookNowAsksForNothing() {
    QFETCH(QString, command);
    QFETCH(QString, location);
    QFETCH(QString, documentOrigin);
    Player player;
    test::FakeBrowser& browser = player.openCompanionOn(command, location, documentOrigin);
    setRequest(browser.fakePage, u"url"_s, u"https://example.org/"_s);
    // Opening the window may have read the page already; from here on even one read counts as a
    // failure.
    browser.fakePage.fieldReads.clear();

    // Several looks in a row, so that a page cannot get through by simply raising them again.
    for (int look = 0; look < 3; ++look)
        browser.raiseLookNow();

    QVERIFY(browser.fakePage.fieldReads.isEmpty());
    QVERIFY(player.platform.shell.opened.isEmpty());
    // The word is still there, so the foreign page was not written to either.
    QCOMPARE(detect(browser.fakePage), u"url"_s);
}

void TestCompanions::companionsOpenBesideThePlayerAnew_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("page");
    QTest::newRow("chat") << u"chat"_s << u"Chat"_s << u"/chat/blab.php"_s;
    QTest::newRow("charts") << u"showcharts"_s << u"Charts"_s << u"/v2/playercharts.php"_s;
}

void TestCompanions::companionsOpenBesideThePlayerAnew() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, page);
    Player player;
    frmMain& main = player.main();
    // Asks the forms anew at every call. After the unload below, the same name stands for a
    // different object, and a reference kept from before would point at the old window. The casts
    // give both branches of the conditional one common type.
    auto window = [&]() -> QWidget& {
        return name == u"Chat" ? static_cast<QWidget&>(player.forms.chat())
                               : static_cast<QWidget&>(player.forms.charts());
    };
    main.move(120, 90);
    player.command(command);
    QCOMPARE(window().pos(), besidePlayer(main));
    // Twips per pixel depend on the screen, so the fixed numbers hold only at 15 each way: 4000 /
    // 15 rounds to 267 and 2500 / 15 to 167. On other screens the computed position above is the
    // only check.
    if (qFuzzyCompare(main.twipsPerPixel().x, 15.0) && qFuzzyCompare(main.twipsPerPixel().y, 15.0))
        QCOMPARE(window().pos(), QPoint(120 + 267, 90 + 167));

    // Moved by the user, closed, opened again: beside the player anew, with a fresh page.
    window().move(5, 5);
    main.move(300, 200);
    player.forms.unload(name);
    player.command(command);
    QCOMPARE(window().pos(), besidePlayer(main));
    // The reopened window has a new browser that has navigated once, so the page was loaded afresh
    // and not taken over from the closed window.
    QCOMPARE(player.newestBrowser().navigations.size(), 1);
    QCOMPARE(player.newestBrowser().navigations.first().url, kBase + page);
    // Three browsers in all: the player's own and one for each of the two openings.
    QCOMPARE(player.platform.browserCount(), 3);
}

// A null "toast" means that none is expected. The test asks isNull(), so a row without a toast has
// to use QString() and not an empty literal.
void TestCompanions::shareButton_data() {
    QTest::addColumn<QString>("pageTitle");
    QTest::addColumn<QStringList>("posted");
    QTest::addColumn<QString>("toast");

    QTest::newRow("nothing playing")
        << u"The YouTube Media Player"_s << QStringList() << u"Nothing currently playing."_s;
    // The title that stands for "nothing playing" is compared exactly; in other letters it is
    // posted like a song.
    QTest::newRow("nothing playing, other letter case")
        << u"the youtube media player"_s
        << QStringList{u"document.getElementById('ln').value = 'MUSICNOTE    the youtube media "
                       u"player'"_s,
                       u"q14()"_s}
        << QString();
    QTest::newRow("title with an apostrophe")
        << u"Don't Stop"_s
        << QStringList{u"document.getElementById('ln').value = 'MUSICNOTE    Don\\'t Stop'"_s,
                       u"q14()"_s}
        << QString();
    // The title goes into a single-quoted script literal, so the backslash is doubled and the line
    // break becomes \n in two characters. A raw line break would be a syntax error there, and the
    // script would not run at all.
    QTest::newRow("title with a backslash and a line break")
        << u"a\\b\nc"_s
        << QStringList{u"document.getElementById('ln').value = 'MUSICNOTE    a\\\\b\\nc'"_s,
                       u"q14()"_s}
        << QString();
}

void TestCompanions::shareButton() {
    QFETCH(QString, pageTitle);
    QFETCH(QStringList, posted);
    QFETCH(QString, toast);
    Player player;
    // Sets the title before the chat opens, since the share button posts what the player is
    // showing.
    player.main().titleChange(pageTitle);
    player.command(u"chat"_s);
    Chat& chat = player.forms.chat();
    test::FakeBrowser& browser = player.newestBrowser();
    Q_EMIT browser.documentComplete(browser.location);

    Q_EMIT chat.Picture1->clicked();

    // The order matters: the first script fills the input field, and q14() is called once the text
    // is in it. With nothing playing, the list has to be empty.
    QCOMPARE(browser.fakePage.scripts, posted);
    QCOMPARE(player.forms.isLoaded(u"Form8"), !toast.isNull());
    if (!toast.isNull())
        QCOMPARE(player.forms.form8().Label1->text(), toast);
}

// Every entry goes but those whose URL holds "Cookie" in exactly these letters; the engine's
// cache is cleared, and the window is never seen.
void TestCompanions::cacheKeepsOnlyCookies() {
    Player player;
    test::FakeDownloads& downloads = player.platform.downloads;
    downloads.entries = QStringList{u"http://s/skins/blue.zip"_s, u"Cookie:ann@lyravo.example/"_s,
                                    u"http://s/cookie.txt"_s, u"http://s/Cookies/b.js"_s};

    player.command(u"cache"_s);

    // "cookie.txt" is deleted because of its small c, while "Cookies/b.js" stays because the text
    // "Cookie" is part of it.
    QCOMPARE(downloads.deleted,
             (QStringList{u"http://s/skins/blue.zip"_s, u"http://s/cookie.txt"_s}));
    QCOMPARE(player.browser().cacheClears, 1);
    Cache& cache = player.forms.cache();
    QVERIFY(!cache.isVisible());
    QCOMPARE(cache.windowTitle(), u"Lyravo Cache"_s);
    QCOMPARE(cache.Label1->text(), u"5 files listed."_s);
    QCOMPARE(cache.Command2->text(), u"Delete Selected"_s);
    QCOMPARE(cache.Command3->text(), u"Delete All"_s);
    QCOMPARE(cache.List1->count(), 3);
    QVERIFY(cache.List1->selectedItems().isEmpty());
    QCOMPARE(player.forms.form8().Label1->text(), u"Cache Cleared"_s);
    // The word is emptied in the player page, as with any request that was taken.
    QCOMPARE(player.page().fields.value({kPlayerForm, u"detect"_s}), QString());

    // The window is loaded now; the next "cache" clears again.
    downloads.entries.append(u"http://s/new.js"_s);
    player.command(u"cache"_s);
    QCOMPARE(downloads.deleted.last(), u"http://s/new.js"_s);
    // The clearing follows the command and not the loading of the window, or a window that stays
    // loaded would clear only once.
    QCOMPARE(player.browser().cacheClears, 2);
    QVERIFY(!cache.isVisible());

    // Nothing cached: nothing deleted, and the toast all the same.
    downloads.entries.clear();
    downloads.deleted.clear();
    // The earlier toast is unloaded first, so its text cannot be mistaken for the new one.
    player.forms.unload(u"Form8");
    player.command(u"cache"_s);
    QVERIFY(downloads.deleted.isEmpty());
    QCOMPARE(player.forms.form8().Label1->text(), u"Cache Cleared"_s);
}

void TestCompanions::loginHandsValuesToThePage_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("call");

    QTest::newRow("apostrophes and backslashes")
        << u"o'neil\\"_s << u"pa'ss\\word"_s << u"loginPlayer('o\\'neil\\\\', 'pa\\'ss\\\\word')"_s;
    QTest::newRow("letters beyond ASCII")
        << u"Zoë Ångström"_s << u"pässwörd€"_s << u"loginPlayer('Zoë Ångström', 'pässwörd€')"_s;
    // An empty password is passed on as an empty literal; only a missing user name holds the login
    // back.
    QTest::newRow("empty password") << u"ann"_s << QString() << u"loginPlayer('ann', '')"_s;
    // Double quotes are ordinary characters within single quotes, so they stay as typed.
    QTest::newRow("quotes of the other kind")
        << u"\"ann\""_s << u"x\");y(\""_s << u"loginPlayer('\"ann\"', 'x\");y(\"')"_s;
}

void TestCompanions::loginHandsValuesToThePage() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, call);
    Player player;
    player.command(u"login"_s, u"from the page"_s);
    Form5& login = player.forms.form5();
    QVERIFY(login.isVisible());
    // The command's argument waits in a box the user does not see, while the two visible boxes
    // take the name and the password.
    QCOMPARE(login.Text2->text(), u"from the page"_s);
    QVERIFY(!login.Text2->isVisible());
    QCOMPARE(login.Text3->echoMode(), QLineEdit::Password);
    player.mainScripts().clear();

    login.Text1->setText(user);
    login.Text3->setText(password);
    login.Command1->click();

    // Exactly one script, and the window is unloaded after it. That drops the typed values too,
    // unlike the close button.
    QCOMPARE(player.mainScripts(), QStringList{call});
    QVERIFY(!player.forms.isLoaded(u"Form5"));
    QVERIFY(player.platform.dialogs.messages.isEmpty());
}

void TestCompanions::loginWithoutUserName() {
    Player player;
    player.command(u"login"_s, QString());
    Form5& login = player.forms.form5();
    player.mainScripts().clear();
    login.Text3->setText(u"secret"_s);
    login.Command1->click();

    QCOMPARE(player.platform.dialogs.messages.size(), 1);
    QCOMPARE(player.platform.dialogs.messages.first().text,
             u"Please enter your username / password"_s);
    QCOMPARE(player.platform.dialogs.messages.first().title, u"Lyravo Player"_s);
    QVERIFY(player.mainScripts().isEmpty());
    // The window stays open after the message, so the user can add the name without starting
    // again.
    QVERIFY(player.forms.isLoaded(u"Form5"));
    QVERIFY(login.isVisible());
}

void TestCompanions::loginCloseButtonKeepsTheValues() {
    Player player;
    player.command(u"login"_s, u"first"_s);
    QPointer<Form5> login = &player.forms.form5();
    login->Text1->setText(u"ann"_s);
    login->Text3->setText(u"pw"_s);
    Q_EMIT login->Image2->clicked();
    // The close button only hides this window. It stays loaded, and that is what keeps the typed
    // values for the next opening.
    QVERIFY(!login->isVisible());
    QVERIFY(player.forms.isLoaded(u"Form5"));

    player.command(u"login"_s, u"second"_s);
    // The same object comes back with the name and password still in it; only the hidden box takes
    // the new command's argument.
    QCOMPARE(&player.forms.form5(), login.data());
    QVERIFY(login->isVisible());
    QCOMPARE(login->Text1->text(), u"ann"_s);
    QCOMPARE(login->Text3->text(), u"pw"_s);
    QCOMPARE(login->Text2->text(), u"second"_s);
}

void TestCompanions::registrationLinkOpensSitePage() {
    Player player;
    player.command(u"login"_s, QString());
    Form5& login = player.forms.form5();
    QCOMPARE(login.Label1->text(), u"Don't have a Lyravo Account? Click here to register!"_s);
    Q_EMIT login.Label1->clicked();
    // The registration page goes to the shell and not into the login window, which stays open with
    // its boxes untouched.
    QCOMPARE(player.platform.shell.opened, QStringList{kBase + u"/register.php"_s});
    QVERIFY(login.isVisible());
    QCOMPARE(login.Text1->text(), QString());
    QCOMPARE(login.Text3->text(), QString());
}

void TestCompanions::radioTitle_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("title");

    // The title is all that follows the sixth comma, so a comma within it survives and is encoded
    // like other punctuation: a blank becomes +, the hyphen %2D, the comma %2C.
    QTest::newRow("six fields, a title with a comma and a hyphen")
        << u"12,1,34,100,12,128,Artist - Song, Part 2"_s << u"Artist+%2D+Song%2C+Part+2"_s;
    QTest::newRow("fewer than six commas: what follows the last") << u"a,b,c"_s << u"c"_s;
    QTest::newRow("no comma: the whole text") << u"Just text"_s << u"Just+text"_s;
    QTest::newRow("six commas and nothing after") << u"1,2,3,4,5,6,"_s << QString();
    // Characters beyond ASCII are encoded byte by byte from UTF-8, so ë gives %C3%AB. Codes below
    // 16 have a single hexadecimal digit, so the line feed becomes %A.
    QTest::newRow("line break and letters beyond ASCII")
        << u"1,2,3,4,5,6,Zoë\n"_s << u"Zo%C3%AB%A"_s;
    // The zero character is encoded like the others and does not end the text.
    QTest::newRow("control characters")
        << QString(u"1,2,3,4,5,6,"_s + QChar(1) + QChar(0x7f) + QChar(0)) << u"%1%7F%0"_s;
    // Tags and entities are not interpreted: the opening tag falls into the first field and
    // disappears with it, while &amp; and the closing tag are encoded as plain characters of the
    // title.
    QTest::newRow("markup stays as the body has it")
        << u"<p>1,2,3,4,5,6,a&amp;b</p>"_s << u"a%26amp%3Bb%3C%2Fp%3E"_s;
}

void TestCompanions::radioTitle() {
    QFETCH(QString, body);
    // QTEST compares with the named column of the current row, so the expected title needs no
    // QFETCH of its own.
    QTEST(songTitleFromStatus(body), "title");
}

void TestCompanions::radioSendsShortTitlesOnly_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("sent");

    QTest::newRow("500 encoded characters") << u"1,2,3,4,5,6,"_s + QString(500, u'a') << true;
    QTest::newRow("501 encoded characters") << u"1,2,3,4,5,6,"_s + QString(501, u'a') << false;
    // The limit of 500 applies to the encoded text. A hyphen takes three characters, so 167 of
    // them make 501 and are refused, although the title itself is short.
    QTest::newRow("167 hyphens are 501 encoded") << u"1,2,3,4,5,6,"_s + QString(167, u'-') << false;
    QTest::newRow("10 MB body") << u"1,2,3,4,5,6,"_s + QString(10 * 1024 * 1024, u'x') << false;
    // Without a comma the whole body is the title, and each of these characters is encoded as two,
    // %1, so the encoded text would be twice as long as the body.
    QTest::newRow("10 MB without a comma") << QString(10 * 1024 * 1024, u'\x01') << false;
}

void TestCompanions::radioSendsShortTitlesOnly() {
    QFETCH(QString, body);
    QFETCH(bool, sent);
    Player player;
    player.command(u"beginradioupdate"_s, u"http://radio.example/7.html"_s);
    test::FakeBrowser& status = player.newestBrowser();
    player.mainScripts().clear();
    status.fakePage.body = body;
    Q_EMIT status.documentComplete(status.location);
    // A title that is too long is dropped entirely and not sent in a shortened form.
    QCOMPARE(player.mainScripts().size(), sent ? 1 : 0);
    if (sent)
        QVERIFY(player.mainScripts().first().startsWith(u"updateSongName('aaaa"_s));
}

// A station is a web address, and only a web document's text reaches the player page: a
// local file, named by the page or reached by a redirect, never does.
void TestCompanions::radioReadsOnlyWebDocuments_data() {
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("finalAddress"); // where the status browser ended up
    QTest::addColumn<bool>("loaded");          // the station was navigated to
    QTest::addColumn<bool>("sent");

    const QString web = u"http://radio.example/status.html"_s;
    QTest::newRow("web station") << web << web << true << true;
    // The rule concerns the scheme and not the host, so a station on a bare address with a port is
    // accepted.
    QTest::newRow("intranet station")
        << u"http://192.0.2.7:8000/7.html"_s << u"http://192.0.2.7:8000/7.html"_s << true << true;
    QTest::newRow("local file") << u"file:///home/ann/.netrc"_s << u"file:///home/ann/.netrc"_s
                                << false << false;
    QTest::newRow("bare path") << u"/etc/passwd"_s << u"file:///etc/passwd"_s << false << false;
    QTest::newRow("script") << u"javascript:'1,2,3,4,5,6,x'"_s << u"about:blank"_s << false
                            << false;
    // The station is acceptable when the command comes, so it is navigated to. Only a second look
    // at the address where the browser ended up can refuse the document.
    QTest::newRow("web station redirected to a file")
        << web << u"file:///etc/passwd"_s << true << false;
    QTest::newRow("web station redirected to data")
        << web << u"data:text/plain,1,2,3,4,5,6,x"_s << true << false;
}

void TestCompanions::radioReadsOnlyWebDocuments() {
    QFETCH(QString, station);
    QFETCH(QString, finalAddress);
    QFETCH(bool, loaded);
    QFETCH(bool, sent);
    Player player;
    player.command(u"beginradioupdate"_s, station);
    test::FakeBrowser& status = player.newestBrowser();
    QCOMPARE(status.navigations.size(), 1);
    // A refused station also makes one navigation, but to an empty address, so the file or script
    // it names is never opened.
    QCOMPARE(status.navigations.first().url, loaded ? station : QString());
    player.mainScripts().clear();

    status.location = finalAddress;
    // Six commas and a word after them: if this body were read at all, it would give the title
    // "secret" and be sent.
    status.fakePage.body = u"a,b,c,d,e,f,secret"_s;
    Q_EMIT status.documentComplete(finalAddress);
    // The tick hands titles over as well, so it has to apply the same rule as the completed load.
    // Both have run before the script list is checked.
    player.forms.songTitle().Timer1_Timer();

    QCOMPARE(player.mainScripts().isEmpty(), !sent);
}

void TestCompanions::radioFollowsTheStation() {
    Player player;
    player.command(u"beginradioupdate"_s, u"http://radio.example/7.html"_s);
    // Starting another station replaces this window and may destroy it, so the later checks must
    // be able to find the pointer null.
    QPointer<songtitle> first = &player.forms.songTitle();
    test::FakeBrowser& status = player.newestBrowser();
    QVERIFY(!first->isVisible());
    QCOMPARE(first->windowTitle(), u"Lyravo Radio"_s);
    QCOMPARE(first->station, u"http://radio.example/7.html"_s);
    QCOMPARE(status.navigations.size(), 1);
    QCOMPARE(status.navigations.first().url, u"http://radio.example/7.html"_s);
    QCOMPARE(first->Timer1->interval(), 15000);
    QVERIFY(first->Timer1->isActive());
    QCOMPARE(player.page().fields.value({kPlayerForm, u"detect"_s}), QString());

    // Each completed load and each tick hands the title over; a tick loads the page again.
    player.mainScripts().clear();
    status.fakePage.body = u"1,1,1,1,1,1,First Song"_s;
    Q_EMIT status.documentComplete(status.location);
    QCOMPARE(player.mainScripts(), QStringList{u"updateSongName('First+Song')"_s});
    status.fakePage.body = u"1,1,1,1,1,1,Second Song"_s;
    first->Timer1_Timer();
    QCOMPARE(player.mainScripts().last(), u"updateSongName('Second+Song')"_s);
    // The tick sends the title of the document already there and then asks for the page again,
    // which makes the second navigation.
    QCOMPARE(status.navigations.size(), 2);
    QCOMPARE(status.navigations.last().url, u"http://radio.example/7.html"_s);
    // No body: no title, nothing sent.
    status.fakePage.body.clear();
    // The count must not grow for an empty body. That differs from sending an empty title, which
    // would blank the name shown.
    const qsizetype calls = player.mainScripts().size();
    Q_EMIT status.documentComplete(status.location);
    QCOMPARE(player.mainScripts().size(), calls);

    // A new station starts over in a new window.
    player.command(u"beginradioupdate"_s, u"http://other.example/status"_s);
    // Either the old window is gone or it has stopped polling; both mean that two stations are
    // never followed at once.
    QVERIFY(!first || !first->Timer1->isActive());
    songtitle& second = player.forms.songTitle();
    QVERIFY(&second != first.data());
    QCOMPARE(player.newestBrowser().navigations.first().url, u"http://other.example/status"_s);
    QVERIFY(second.Timer1->isActive());
    // The old window's page says nothing any more.
    player.mainScripts().clear();
    status.fakePage.body = u"1,1,1,1,1,1,Old"_s;
    // The replaced window's browser may still finish a load. Sending that title would put the old
    // station's song over the new one's.
    Q_EMIT status.documentComplete(status.location);
    QVERIFY(player.mainScripts().isEmpty());

    QPointer<songtitle> running = &second;
    player.command(u"stopradioupdate"_s);
    QVERIFY(!player.forms.isLoaded(u"songtitle"));
    QVERIFY(!running || !running->Timer1->isActive());
    // Stopping when nothing runs does nothing.
    player.command(u"stopradioupdate"_s);
    QVERIFY(!player.forms.isLoaded(u"songtitle"));
}

// Each row stores three values, performs its actions and names the result. The last action is
// "apply" or "close", both of which unload the window.
void TestCompanions::autoTweetRules_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("checkedAtLoad");
    // "uncheck" (a click on the checked switch), "typeUser:<text>", "typePassword:<text>";
    // then "apply" or "close".
    QTest::addColumn<QStringList>("actions");
    // What the player holds just before the unload, which shows whether a change took effect at
    // once or only when the window went.
    QTest::addColumn<QString>("autotweetBeforeUnload");
    QTest::addColumn<QString>("finalUser");
    QTest::addColumn<QString>("finalPassword");
    QTest::addColumn<QString>("finalAutotweet");

    QTest::newRow("on shows the switch checked; Apply keeps it")
        << u"on"_s << u"ann"_s << u"pw"_s << true << QStringList{u"apply"_s} << u"on"_s << u"ann"_s
        << u"pw"_s << u"on"_s;
    // Only "on" in small letters checks the switch. Closing then writes back what the switch
    // shows, so "ON" becomes "off" without any click.
    QTest::newRow("ON shows it unchecked; closing stores off")
        << u"ON"_s << u"ann"_s << u"pw"_s << false << QStringList{u"close"_s} << u"ON"_s << u"ann"_s
        << u"pw"_s << u"off"_s;
    // Unchecking acts at once: the player already holds "off" before the window closes, and name
    // and password are stored empty.
    QTest::newRow("unchecking empties both boxes")
        << u"on"_s << u"ann"_s << u"pw"_s << true << QStringList{u"uncheck"_s, u"close"_s}
        << u"off"_s << QString() << QString() << u"off"_s;
    QTest::newRow("typing turns it on at once")
        << u"off"_s << QString() << QString() << false
        << QStringList{u"typeUser:bob"_s, u"typePassword:s'cret"_s, u"apply"_s} << u"on"_s
        << u"bob"_s << u"s'cret"_s << u"on"_s;
    // Typing the name alone has switched it on, but at the unload the missing password switches it
    // off again. The typed name is kept.
    QTest::newRow("an empty password turns it off")
        << u"off"_s << QString() << QString() << false << QStringList{u"typeUser:bob"_s, u"apply"_s}
        << u"on"_s << u"bob"_s << QString() << u"off"_s;
    QTest::newRow("an empty user name turns it off")
        << u"on"_s << QString() << u"pw"_s << true << QStringList{u"close"_s} << u"on"_s
        << QString() << u"pw"_s << u"off"_s;
}

void TestCompanions::autoTweetRules() {
    QFETCH(QString, stored);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, checkedAtLoad);
    QFETCH(QStringList, actions);
    QFETCH(QString, autotweetBeforeUnload);
    Player player;
    frmMain& main = player.main();
    // Set before the command, because the window fills its boxes and its switch from the player
    // when it loads.
    main.autotweet = stored;
    main.twitterusername = user;
    main.twitterpassword = password;
    player.command(u"autotweet"_s);
    Form2& window = player.forms.form2();
    QVERIFY(window.isVisible());
    QCOMPARE(window.Check1->isChecked(), checkedAtLoad);
    QCOMPARE(window.Text1->text(), user);
    QCOMPARE(window.Text2->text(), password);
    QCOMPARE(window.Text2->echoMode(), QLineEdit::Password);

    for (const QString& action : std::as_const(actions)) {
        if (action == u"uncheck") {
            // The click toggles, so it only unchecks if the switch is checked at that moment.
            QVERIFY(window.Check1->isChecked());
            window.Check1->click();
        } else if (action.startsWith(u"typeUser:")) {
            // Takes everything after the first colon: "typeUser:bob" gives "bob". The text is
            // typed with key events because Qt reports textEdited for typing and not for
            // setText(), so a handler on that signal would otherwise miss it.
            QTest::keyClicks(window.Text1, action.section(u':', 1));
        } else if (action.startsWith(u"typePassword:")) {
            QTest::keyClicks(window.Text2, action.section(u':', 1));
        } else {
            // Reached only for the last action, directly before the window goes.
            QCOMPARE(main.autotweet, autotweetBeforeUnload);
            if (action == u"apply")
                window.Command1->click();
            else
                window.close();
        }
    }

    QVERIFY(!player.forms.isLoaded(u"Form2"));
    QTEST(main.twitterusername, "finalUser");
    QTEST(main.twitterpassword, "finalPassword");
    QTEST(main.autotweet, "finalAutotweet");
}

// The values wait in the player until it closes in its normal mode; the password is sealed.
void TestCompanions::autoTweetValuesReachTheSettingsAtClose() {
    Player player;
    player.command(u"autotweet"_s);
    Form2& window = player.forms.form2();
    QTest::keyClicks(window.Text1, u"bob"_s);
    QTest::keyClicks(window.Text2, u"s3cret"_s);
    window.Command1->click();
    // Apply changes the values held by the player and not yet the settings file.
    QVERIFY(!player.folder.read(u"settings.lyv"_s).contains("bob"));

    player.main().close();
    const QByteArray settings = player.folder.read(u"settings.lyv"_s);
    // The line breaks on both sides make the match cover a whole line, so a longer key that merely
    // ends the same way would not pass.
    QVERIFY(settings.contains("\r\nautotweet=on\r\n"));
    QVERIFY(settings.contains("\r\nusername=bob\r\n"));
    // The password as typed must not appear anywhere in the file, not only under a certain key.
    QVERIFY(!settings.contains("s3cret"));
}

void TestCompanions::preparedAboutShowsWithoutCover() {
    Player player;
    player.command(u"prepare"_s);
    QVERIFY(player.forms.isLoaded(u"Form1"));
    Form1& about = player.forms.form1();
    QVERIFY(!about.isVisible());
    test::FakeBrowser& browser = player.newestBrowser();
    QCOMPARE(browser.navigations.size(), 1);
    QCOMPARE(browser.navigations.first().url, kBase + u"/v2/upgrade/about.php?version=2.00"_s);
    // Checked on a window that has not been shown: the cover is already up, in case "about" comes
    // before the page has loaded.
    QVERIFY(covered(about.Frame1));
    // Any ended load uncovers it: the about page's or the engine's error page.
    Q_EMIT browser.downloadComplete();
    QVERIFY(!covered(about.Frame1));

    const int browsers = player.platform.browserCount();
    player.command(u"about"_s);
    QVERIFY(about.isVisible());
    QVERIFY(!covered(about.Frame1));
    // No new browser and no second navigation: "about" shows the prepared window with the page it
    // has already loaded.
    QCOMPARE(player.platform.browserCount(), browsers);
    QCOMPARE(browser.navigations.size(), 1);

    // Closed, the next "about" loads the page again, covered until it has come.
    Q_EMIT about.Image2->clicked();
    QVERIFY(!player.forms.isLoaded(u"Form1"));
    player.command(u"about"_s);
    Form1& again = player.forms.form1();
    QVERIFY(again.isVisible());
    QVERIFY(covered(again.Frame1));
    QCOMPARE(player.newestBrowser().navigations.size(), 1);
    // Closing unloads the window for good, so the next opening costs one more browser and starts
    // covered like any first load.
    QCOMPARE(player.platform.browserCount(), browsers + 1);
}

void TestCompanions::messageCentreUncoversOnItsDocument_data() {
    QTest::addColumn<QString>("event");
    QTest::newRow("document completed") << u"document"_s;
    QTest::newRow("the engine's error page") << u"error"_s;
}

void TestCompanions::messageCentreUncoversOnItsDocument() {
    QFETCH(QString, event);
    Player player;
    // Asking the forms for the message centre loads it without showing it.
    Form3& messages = player.forms.form3();
    QVERIFY(!messages.isVisible());
    QCOMPARE(messages.windowTitle(), u"Lyravo"_s);
    QCOMPARE(messages.size(), QSize(546, 306));
    test::FakeBrowser& browser = player.newestBrowser();
    QCOMPARE(browser.navigations.first().url, kBase + u"/v2/upgrade/msgcenter.php?version=2.00"_s);
    QVERIFY(covered(messages.Frame1));
    Q_EMIT browser.downloadComplete();
    // An ended download does not uncover this window, unlike the about window; it waits for a
    // completed document or a navigation error.
    QVERIFY(covered(messages.Frame1));
    if (event == u"document")
        Q_EMIT browser.documentComplete(browser.location);
    else
        Q_EMIT browser.navigateError(browser.location, -105);
    QVERIFY(!covered(messages.Frame1));
    // A failed navigation leaves this window loaded and only takes its cover away, whereas the
    // chat and the charts close themselves.
    QVERIFY(player.forms.isLoaded(u"Form3"));
}

void TestCompanions::shutdownUnloadsEveryCompanion() {
    Player player;
    // The same argument goes with every command; "beginradioupdate" is the one that needs a web
    // address, for its station.
    for (const QString& word : {u"chat"_s, u"showcharts"_s, u"autotweet"_s, u"login"_s,
                                u"beginradioupdate"_s, u"prepare"_s, u"cache"_s})
        player.command(word, u"http://radio.example/"_s);
    player.forms.form3();
    // Collected while all windows are loaded and held as QPointer, since the shutdown may destroy
    // the timers together with their windows.
    QList<QPointer<QTimer>> timers{player.forms.chat().Timer1, player.forms.charts().Timer1,
                                   player.forms.songTitle().Timer1};
    // The spy has to exist before the close, or a signal sent during it would go uncounted.
    QSignalSpy ended(&player.forms, &Forms::allUnloaded);

    player.main().close();

    // The signal must come once for the whole shutdown and not once for each window.
    QCOMPARE(ended.count(), 1);
    // The eight windows loaded above: one for each of the seven commands, and the message centre.
    // The message names the window that was left over.
    for (const QString& name : {u"Chat"_s, u"Charts"_s, u"Form2"_s, u"Form5"_s, u"songtitle"_s,
                                u"Form1"_s, u"Cache"_s, u"Form3"_s})
        QVERIFY2(!player.forms.isLoaded(name), qPrintable(name));
    for (const QPointer<QTimer>& timer : std::as_const(timers))
        QVERIFY(!timer || !timer->isActive());
}

// QTEST_MAIN creates the QApplication that widgets need before any test runs. The class with
// Q_OBJECT is defined in a .cpp file, so the code that moc generates for it has to be included
// below, after the class.
QTEST_MAIN(TestCompanions)
#include "tst_companions.moc"

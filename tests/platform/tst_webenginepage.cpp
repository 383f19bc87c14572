#include "platform/page.h"
#include "platform/webenginebrowser.h"
#include "tests/support/loopbackserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <QWebEngineProfile>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

constexpr char kPage[] = R"(<!doctype html><html><head><title>Fields</title></head><body>
<form name="player"><input name="detect" value="addfile">
<input type="hidden" name="transmit" value=""><input name="copy" value=""></form>
<form name="form1"><input name="tags" value=""></form>
<button name="go" onclick="document.forms.player.elements.copy.value='outside'">Go</button>
<form name="form"><input type="button" name="go"
 onclick="document.forms.player.elements.copy.value=document.forms.player.elements.copy.value+'clicked'"></form>
<script>
function copyTransmit() {
  document.forms.player.elements.copy.value = document.forms.player.elements.transmit.value;
}
</script></body></html>)";

// Pages of an HTTP server: error answers with a body of their own, and a page with a frame.
void addNavigationRoutes(httplib::Server& server) {
    server.Get("/page", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<title>Page</title><p>fine</p>", "text/html");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<title>Missing</title><p>not here</p>", "text/html");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("<title>Broken</title><p>server error</p>", "text/html");
    });
    server.Get("/silent", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        res.set_content("<title>Late</title>", "text/html");
    });
    server.Get("/fields", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<title>Fields</title><form name=\"player\">"
                        "<input type=\"hidden\" name=\"detect\" value=\"\">"
                        "<input type=\"hidden\" name=\"transmit\" value=\"\"></form>"
                        "<form name=\"form1\"><input type=\"text\" name=\"tags\"></form>",
                        "text/html");
    });
    server.Get("/framed", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("<title>Framed</title><iframe src=\"/page\"></iframe>", "text/html");
    });
}

} // namespace

class TestWebEnginePage : public QObject {
    Q_OBJECT
public:
    explicit TestWebEnginePage(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void readsFields_data();
    void readsFields();
    void readsSeveralFieldsAtOnce();
    void writtenTextArrivesUnchanged_data();
    void writtenTextArrivesUnchanged();
    void callsRunInOrder();
    void failingScriptChangesNothing();
    void clicksOnlyTheFormsElement();
    void reportsNavigationOutcomes_data();
    void reportsNavigationOutcomes();
    void followsOnlyTheTopDocument();
    void givesUpAPageThatNeverArrives();
    void answersReadsAsItsLoadEnds();
    void preparationStaysOutOfSight_data();
    void preparationStaysOutOfSight();
    void watchSaysLookNowForItsFieldOnly_data();
    void watchSaysLookNowForItsFieldOnly();

private:
    const test::TestProgramFolder& folder_;
    std::unique_ptr<WebEngineBrowser> browser_;
};

void TestWebEnginePage::initTestCase() {
    folder_.write(u"page.html"_s, kPage);
    // A clearing asked for in an earlier run empties the engine's HTTP cache as it starts.
    const QString cache =
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + u"/QtWebEngine/lyravo"_s;
    QVERIFY(QDir().mkpath(cache));
    QFile stale(cache + u"/stale"_s);
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    askToEmptyHttpCache(cache);
    browser_ = std::make_unique<WebEngineBrowser>();
    QCOMPARE(WebEngineBrowser::sharedProfile().cachePath(), cache);
    QVERIFY(!QFile::exists(cache + u"/stale"_s));
    QVERIFY(!QFile::exists(cache + u".clear"_s));
    browser_->view()->resize(400, 300);
    QSignalSpy complete(browser_.get(), &Browser::documentComplete);
    browser_->navigate(QUrl::fromLocalFile(folder_.file(u"page.html"_s)).toString(), QString());
    QVERIFY(complete.wait(30000));
    QCOMPARE(browser_->page().title(), u"Fields"_s);
}

void TestWebEnginePage::cleanupTestCase() {
    browser_.reset();
}

void TestWebEnginePage::readsFields_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");

    QTest::newRow("existing field") << u"player"_s << u"detect"_s << u"addfile"_s;
    QTest::newRow("empty field") << u"form1"_s << u"tags"_s << QString();
    QTest::newRow("missing field") << u"player"_s << u"nothing"_s << QString();
    QTest::newRow("missing form") << u"nothing"_s << u"detect"_s << QString();
    QTest::newRow("names with quotes") << u"pl'ayer"_s << u"de\"tect"_s << QString();
}

void TestWebEnginePage::readsFields() {
    QFETCH(QString, form);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QCOMPARE(browser_->page().readField(form, field), value);
}

void TestWebEnginePage::readsSeveralFieldsAtOnce() {
    const QStringList values = browser_->page().readFields(
        {{u"player"_s, u"detect"_s}, {u"nothing"_s, u"x"_s}, {u"form1"_s, u"tags"_s}});
    QCOMPARE(values, (QStringList{u"addfile"_s, QString(), QString()}));
    // A browser that has shown nothing yet has nothing to read.
    WebEngineBrowser fresh;
    QCOMPARE(fresh.page().readField(u"player"_s, u"detect"_s), QString());
    QCOMPARE(fresh.page().readFields({{u"player"_s, u"detect"_s}}), QStringList{QString()});
}

void TestWebEnginePage::writtenTextArrivesUnchanged_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << u"hello"_s;
    QTest::newRow("quotes of both kinds") << u"it's \"quoted\""_s;
    QTest::newRow("backslashes") << u"C:\\Music\\a\\'b"_s;
    QTest::newRow("line breaks") << u"one\r\ntwo\nthree\r"_s;
    QTest::newRow("break-out attempt") << u"');document.title='pwned';('"_s;
    QTest::newRow("script tag") << u"</script><script>document.title='x'</script>"_s;
    QTest::newRow("non-ASCII") << u"Björk – 🎵"_s;
    QTest::newRow("long") << QString(100000, u'x');
}

void TestWebEnginePage::writtenTextArrivesUnchanged() {
    QFETCH(QString, text);
    Page& page = browser_->page();
    page.writeField(u"player"_s, u"transmit"_s, text);
    QCOMPARE(page.readField(u"player"_s, u"transmit"_s), text);
    QCOMPARE(page.title(), u"Fields"_s);
}

void TestWebEnginePage::callsRunInOrder() {
    Page& page = browser_->page();
    page.writeField(u"player"_s, u"transmit"_s, u"first"_s);
    page.runScript(u"copyTransmit()"_s);
    page.writeField(u"player"_s, u"transmit"_s, u"second"_s);
    QCOMPARE(page.readField(u"player"_s, u"copy"_s), u"first"_s);
}

void TestWebEnginePage::failingScriptChangesNothing() {
    Page& page = browser_->page();
    page.writeField(u"player"_s, u"copy"_s, u"kept"_s);
    page.runScript(u"noSuchFunction()"_s);
    page.runScript(u"throw new Error('x')"_s);
    page.runScript(u"this is not script"_s);
    page.writeField(u"nothing"_s, u"copy"_s, u"lost"_s);
    QCOMPARE(page.readField(u"player"_s, u"copy"_s), u"kept"_s);
}

void TestWebEnginePage::clicksOnlyTheFormsElement() {
    Page& page = browser_->page();
    // Only the form's own element: another of the same name earlier in the document stays
    // untouched.
    page.writeField(u"player"_s, u"copy"_s, QString());
    page.clickField(u"form"_s, u"go"_s);
    page.clickField(u"form"_s, u"missing"_s);
    page.clickField(u"nothing"_s, u"go"_s);
    QCOMPARE(page.readField(u"player"_s, u"copy"_s), u"clicked"_s);
}

// An error answer of the server is a failed navigation with its status, even when the
// server sends a page along; a good answer completes the document.
void TestWebEnginePage::reportsNavigationOutcomes_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status"); // 0: the document completes

    QTest::newRow("page") << QByteArray("/page") << 0;
    QTest::newRow("404 with a body") << QByteArray("/missing") << 404;
    QTest::newRow("500 with a body") << QByteArray("/broken") << 500;
}

void TestWebEnginePage::reportsNavigationOutcomes() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    test::LoopbackServer server(addNavigationRoutes);
    WebEngineBrowser browser;
    QSignalSpy complete(&browser, &Browser::documentComplete);
    QSignalSpy failed(&browser, &Browser::navigateError);
    QSignalSpy ended(&browser, &Browser::downloadComplete);
    browser.navigate(server.url(path.constData()), QString());
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() + failed.count() > 0, 30000);
    QTest::qWait(200); // nothing else follows
    // The end of the load is reported either way, once.
    QCOMPARE(ended.count(), 1);
    if (status == 0) {
        QCOMPARE(complete.count(), 1);
        QCOMPARE(failed.count(), 0);
    } else {
        QCOMPARE(complete.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(1).toInt(), status);
    }
}

void TestWebEnginePage::followsOnlyTheTopDocument() {
    test::LoopbackServer server(addNavigationRoutes);
    WebEngineBrowser browser;
    QSignalSpy before(&browser, &Browser::beforeNavigate);
    QSignalSpy complete(&browser, &Browser::documentComplete);
    QSignalSpy failed(&browser, &Browser::navigateError);
    browser.navigate(server.url("/framed"), QString());
    QVERIFY(complete.wait(30000));
    QTest::qWait(200);
    QCOMPARE(before.count(), 1); // the frame's own load is not one of the host's
    QCOMPARE(before.at(0).at(0).toString(), server.url("/framed"));
    // A second navigation that replaces a running one is no failure.
    browser.navigate(server.url("/missing"), QString());
    browser.navigate(server.url("/page"), QString());
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 2, 30000);
    QTest::qWait(200);
    QCOMPARE(failed.count(), 0);
}

void TestWebEnginePage::givesUpAPageThatNeverArrives() {
    test::LoopbackServer server(addNavigationRoutes);
    WebEngineBrowser browser(std::chrono::milliseconds(500));
    QSignalSpy complete(&browser, &Browser::documentComplete);
    QSignalSpy failed(&browser, &Browser::navigateError);
    browser.navigate(server.url("/silent"), QString());
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.at(0).at(0).toString(), server.url("/silent"));
    QCOMPARE(failed.at(0).at(1).toInt(), WebEngineBrowser::kTimedOut);
    QTest::qWait(3500); // the late answer changes nothing
    QCOMPARE(failed.count(), 1);
    QCOMPARE(complete.count(), 0);
}

// The host reads a page as soon as it has loaded (the player's set-up, a radio title): each of
// several loads in a row answers the read made from its own end-of-load handler.
void TestWebEnginePage::answersReadsAsItsLoadEnds() {
    test::LoopbackServer server(addNavigationRoutes);
    WebEngineBrowser browser;
    QStringList bodies;
    connect(&browser, &Browser::documentComplete, this,
            [&] { bodies.append(browser.page().bodyHtml()); });
    for (int load = 1; load <= 5; ++load) {
        browser.navigate(server.url(load % 2 ? "/page" : "/framed"), QString());
        QTRY_COMPARE_WITH_TIMEOUT(bodies.size(), load, 30000);
        QVERIFY2(!bodies.last().isEmpty(), "the read got no answer");
    }
}

// A preparation raises nothing of its own, and leaves the first navigation's events and its time
// limit as they were, whether the navigation follows at once or once the renderer is up.
void TestWebEnginePage::preparationStaysOutOfSight_data() {
    QTest::addColumn<int>("waitMs"); // between the preparation and the first navigation
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status"); // 0: the document completes

    QTest::newRow("page at once") << 0 << QByteArray("/page") << 0;
    QTest::newRow("page once the renderer is up") << 1500 << QByteArray("/page") << 0;
    QTest::newRow("silent server at once")
        << 0 << QByteArray("/silent") << WebEngineBrowser::kTimedOut;
    QTest::newRow("silent server once the renderer is up")
        << 1500 << QByteArray("/silent") << WebEngineBrowser::kTimedOut;
}

void TestWebEnginePage::preparationStaysOutOfSight() {
    QFETCH(int, waitMs);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    test::LoopbackServer server(addNavigationRoutes);
    WebEngineBrowser browser(std::chrono::milliseconds(2000));
    QSignalSpy before(&browser, &Browser::beforeNavigate);
    QSignalSpy complete(&browser, &Browser::documentComplete);
    QSignalSpy failed(&browser, &Browser::navigateError);
    QSignalSpy ended(&browser, &Browser::downloadComplete);
    QSignalSpy title(&browser, &Browser::titleChange);
    browser.prepare();
    QVERIFY(browser.locationUrl().isEmpty());
    QVERIFY(browser.page().readField(u"player"_s, u"detect"_s).isEmpty());
    QTest::qWait(waitMs);
    QCOMPARE(ended.count() + title.count() + before.count(), 0);

    const QString url = server.url(path.constData());
    browser.navigate(url, QString());
    QTRY_VERIFY_WITH_TIMEOUT(complete.count() + failed.count() > 0, 30000);
    QTest::qWait(200); // nothing else follows
    QCOMPARE(before.count(), 1);
    QCOMPARE(before.at(0).at(0).toString(), url);
    QCOMPARE(ended.count(), 1);
    if (status == 0) {
        QCOMPARE(complete.count(), 1);
        QCOMPARE(complete.at(0).at(0).toString(), url);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(browser.locationUrl(), url);
    } else {
        QCOMPARE(complete.count(), 0);
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(1).toInt(), status);
    }
}

// Every way the document's script gives "detect" a value says "look now"; emptying it (as the
// host does), other fields and documents of another origin say nothing.
void TestWebEnginePage::watchSaysLookNowForItsFieldOnly_data() {
    QTest::addColumn<bool>("ownOrigin");
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("looks");

    const QString detect = u"document.forms.player.elements.detect"_s;
    QTest::newRow("value set by script") << true << detect + u".value='sethq'"_s << true;
    QTest::newRow("attribute set") << true << detect + u".setAttribute('value','sethq')"_s << true;
    QTest::newRow("value through the prototype's setter")
        << true
        << u"Object.getOwnPropertyDescriptor(HTMLInputElement.prototype,'value').set.call("_s +
               detect + u",'sethq')"_s
        << true;
    QTest::newRow("the second watched field")
        << true << u"document.forms.form1.elements.tags.value='sethq'"_s << true;
    QTest::newRow("emptied") << true << detect + u".value=''"_s << false;
    QTest::newRow("another field")
        << true << u"document.forms.player.elements.transmit.value='x'"_s << false;
    QTest::newRow("document of another origin") << false << detect + u".value='sethq'"_s << false;
}

void TestWebEnginePage::watchSaysLookNowForItsFieldOnly() {
    QFETCH(bool, ownOrigin);
    QFETCH(QString, script);
    QFETCH(bool, looks);
    test::LoopbackServer server(addNavigationRoutes);
    const QUrl address(server.url("/fields"));
    const QString origin = u"http://127.0.0.1:%1"_s.arg(address.port());
    WebEngineBrowser browser;
    browser.watchFields({{u"form1"_s, u"tags"_s}, {u"player"_s, u"detect"_s}},
                        ownOrigin ? origin : u"http://127.0.0.1:1"_s);
    QSignalSpy complete(&browser, &Browser::documentComplete);
    QSignalSpy look(&browser, &Browser::lookNow);
    // The host reads the page as it looks: the signal comes once the engine's own call has
    // returned, or the read would wait for an answer that cannot come.
    // A look that comes while a read waits is held until it has its answer: the host's read
    // started inside another one's wait went unanswered.
    QStringList seen;
    bool reading = false;
    bool lookedDuringRead = false;
    connect(&browser, &Browser::lookNow, &browser, [&] {
        lookedDuringRead = lookedDuringRead || reading;
        seen.append(browser.page()
                        .readFields({{u"player"_s, u"detect"_s}, {u"form1"_s, u"tags"_s}})
                        .join(QString()));
    });
    browser.navigate(address.toString(), QString());
    QVERIFY(complete.wait(30000));
    QCOMPARE(browser.page().readField(u"player"_s, u"detect"_s), QString());
    QCOMPARE(look.count(), 0);

    browser.page().runScript(script);
    // A read runs after the script, in order; the line it sent is on its way by then.
    reading = true;
    browser.page().readField(u"player"_s, u"detect"_s);
    reading = false;
    if (looks)
        QTRY_COMPARE_WITH_TIMEOUT(look.count(), 1, 10000);
    QTest::qWait(300);
    QCOMPARE(look.count(), looks ? 1 : 0);
    QCOMPARE(seen, looks ? QStringList{u"sethq"_s} : QStringList());
    QVERIFY(!lookedDuringRead);
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestWebEnginePage>(argc, argv);
}

#include "tst_webenginepage.moc"

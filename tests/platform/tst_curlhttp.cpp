#include "platform/curlhttp.h"
#include "platform/curlrequest.h"

#include "tests/support/loopbackserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFuture>
#include <QTest>

#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;
using namespace lyravo;
using namespace std::chrono_literals;

namespace {

void addRoutes(httplib::Server& server) {
    server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("DE\r\n", "text/plain");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("<html>not here</html>", "text/html");
    });
    server.Get("/moved",
               [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/ok"); });
    server.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "text/plain");
    });
    server.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const size_t size = std::stoul(req.matches[1]);
        res.set_chunked_content_provider(
            "text/plain", [size](size_t offset, httplib::DataSink& sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                const std::string block(std::min<size_t>(100, size - offset), 'x');
                return sink.write(block.data(), block.size());
            });
    });
    // A byte every 100 ms for ten seconds: never silent long enough for the receive time-out.
    server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
            if (offset >= 100) {
                sink.done();
                return true;
            }
            std::this_thread::sleep_for(100ms);
            return sink.write("x", 1);
        });
    });
    server.Get("/hang", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(3s);
        res.set_content("late", "text/plain");
    });
}

} // namespace

class TestCurlHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // First: it needs a process that has made no request yet.
    void loadsLibcurlAtTheFirstRequest();
    void answers_data();
    void answers();
    void refusedConnectionGivesNoAnswer();
    void silentServerTimesOut();
    void keepsWithinTheLimits_data();
    void keepsWithinTheLimits();
    void neverRedirectsFromHttpsToHttp_data();
    void neverRedirectsFromHttpsToHttp();
    void nextRequestKeepsTheConnection_data();
    void nextRequestKeepsTheConnection();
};

// Whether libcurl is mapped into this process.
bool libcurlLoaded() {
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcurl.so");
}

// The program starts without libcurl; the first request, made on a thread of its own as the
// start's country lookup is, loads it there and answers.
void TestCurlHttp::loadsLibcurlAtTheFirstRequest() {
    QVERIFY2(!libcurlLoaded(), "loaded before any request");
    test::LoopbackServer server(addRoutes);
    CurlHttp http;
    QFuture<std::optional<HttpResponse>> answer = http.getInBackground(server.url("/ok"));
    answer.waitForFinished();
    QVERIFY(libcurlLoaded());
    QVERIFY(answer.result());
    QCOMPARE(answer.result()->body, QByteArray("DE\r\n"));
}

void TestCurlHttp::answers_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("body unchanged") << QByteArray("/ok") << 200 << QByteArray("DE\r\n");
    QTest::newRow("error status with body")
        << QByteArray("/missing") << 404 << QByteArray("<html>not here</html>");
    QTest::newRow("redirect followed") << QByteArray("/moved") << 200 << QByteArray("DE\r\n");
}

void TestCurlHttp::answers() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    test::LoopbackServer server(addRoutes);
    CurlHttp http;
    const std::optional<HttpResponse> answer = http.get(server.url(path.constData()));
    QVERIFY(answer);
    QCOMPARE(answer->status, status);
    QCOMPARE(answer->body, body);
}

void TestCurlHttp::refusedConnectionGivesNoAnswer() {
    int port = 0;
    {
        test::LoopbackServer closed(addRoutes); // bind a free port, then let it go
        port = QUrl(closed.url("/")).port();
    }
    CurlHttp http;
    QVERIFY(!http.get(u"http://127.0.0.1:%1/country.php"_s.arg(port)));
    QVERIFY(!http.get(u"not a url"_s));
    QVERIFY(!http.get(u"file:///etc/passwd"_s));
}

void TestCurlHttp::silentServerTimesOut() {
    test::LoopbackServer server(addRoutes);
    CurlHttp http({.connect = 1000ms, .receive = 1000ms, .total = 60000ms, .largestBody = 1000});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!http.get(server.url("/hang")));
    QVERIFY2(clock.elapsed() < 2900, "the receive time-out ends the wait");
}

void TestCurlHttp::keepsWithinTheLimits_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("answered");

    QTest::newRow("stated length at the cap") << QByteArray("/sized/1000") << true;
    QTest::newRow("stated length over the cap") << QByteArray("/sized/1001") << false;
    QTest::newRow("unstated length at the cap") << QByteArray("/chunked/1000") << true;
    QTest::newRow("unstated length over the cap") << QByteArray("/chunked/1001") << false;
    QTest::newRow("trickle past the total time") << QByteArray("/trickle") << false;
}

// A body past the cap or a server that keeps sending a byte now and then gives no answer, as
// a server that is down, and is not waited for.
void TestCurlHttp::keepsWithinTheLimits() {
    QFETCH(QByteArray, path);
    QFETCH(bool, answered);
    test::LoopbackServer server(addRoutes);
    CurlHttp http({.connect = 1000ms, .receive = 1000ms, .total = 1500ms, .largestBody = 1000});
    QElapsedTimer clock;
    clock.start();

    const std::optional<HttpResponse> answer = http.get(server.url(path.constData()));

    QVERIFY2(clock.elapsed() < 3000, "the total time-out ends the wait");
    QCOMPARE(answer.has_value(), answered);
    if (answered)
        QCOMPARE(answer->body, QByteArray(1000, 'x'));
}

// No https test server here: the rule is checked where it is made, the set of protocols every
// redirect of a transfer may use. An https start may only go on to https.
void TestCurlHttp::neverRedirectsFromHttpsToHttp_data() {
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<QByteArray>("protocols");

    QTest::newRow("https stays on https")
        << QByteArray("https://example.org/skins/blue.zip") << QByteArray("https");
    QTest::newRow("scheme in capitals")
        << QByteArray("HTTPS://example.org/skins/blue.zip") << QByteArray("https");
    QTest::newRow("http may go up to https")
        << QByteArray("http://example.org/skins/blue.zip") << QByteArray("http,https");
    QTest::newRow("http in mixed case")
        << QByteArray("HtTp://example.org/country.php") << QByteArray("http,https");
    QTest::newRow("no scheme") << QByteArray("example.org/x") << QByteArray("https");
    QTest::newRow("not a URL") << QByteArray("not a url") << QByteArray("https");
    QTest::newRow("http only as a prefix")
        << QByteArray("httpx://example.org/") << QByteArray("https");
}

void TestCurlHttp::neverRedirectsFromHttpsToHttp() {
    QFETCH(QByteArray, address);
    QFETCH(QByteArray, protocols);
    QCOMPARE(QByteArray(redirectProtocolsFor(address)), protocols);
}

void TestCurlHttp::nextRequestKeepsTheConnection_data() {
    QTest::addColumn<QByteArray>("firstPath");
    QTest::addColumn<bool>("firstAnswered");
    QTest::addColumn<bool>("sameConnection");

    QTest::newRow("after an answer") << QByteArray("/ok") << true << true;
    QTest::newRow("after an error status") << QByteArray("/missing") << true << true;
    QTest::newRow("after a redirect") << QByteArray("/moved") << true << true;
    // The transfer was given up half-way: its connection is not fit to be used again.
    QTest::newRow("after a body past the cap") << QByteArray("/chunked/5000") << false << false;
}

// The requests of one object go over one connection; whatever the last request left behind
// (its body, its redirect, a transfer given up) does not reach the next one.
void TestCurlHttp::nextRequestKeepsTheConnection() {
    QFETCH(QByteArray, firstPath);
    QFETCH(bool, firstAnswered);
    QFETCH(bool, sameConnection);
    std::mutex lock;
    QList<int> ports; // the client port of each request: one per connection
    test::LoopbackServer server(
        [&](httplib::Server& routes) {
            addRoutes(routes);
            routes.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response&) {
                const std::lock_guard held(lock);
                ports.append(req.remote_port);
                return httplib::Server::HandlerResponse::Unhandled;
            });
        },
        10);
    CurlHttp http({.connect = 5000ms, .receive = 5000ms, .total = 10000ms, .largestBody = 1000});
    QCOMPARE(bool(http.get(server.url(firstPath.constData()))), firstAnswered);
    const std::optional<HttpResponse> next = http.get(server.url("/ok"));
    QVERIFY(next);
    QCOMPARE(next->status, 200);
    QCOMPARE(next->body, QByteArray("DE\r\n"));
    const std::lock_guard held(lock);
    QVERIFY(ports.size() >= 2);
    QCOMPARE(ports.first() == ports.last(), sameConnection);
}

QTEST_GUILESS_MAIN(TestCurlHttp)
#include "tst_curlhttp.moc"

#include "platform/curlhttp.h"

#include "tests/support/loopbackserver.h"

#include <QElapsedTimer>
#include <QTest>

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
    server.Get("/hang", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(3s);
        res.set_content("late", "text/plain");
    });
}

} // namespace

class TestCurlHttp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answers_data();
    void answers();
    void refusedConnectionGivesNoAnswer();
    void silentServerTimesOut();
};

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
    CurlHttp http({.connect = 1000ms, .receive = 1000ms, .total = 60000ms});
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!http.get(server.url("/hang")));
    QVERIFY2(clock.elapsed() < 2900, "the receive time-out ends the wait");
}

QTEST_GUILESS_MAIN(TestCurlHttp)
#include "tst_curlhttp.moc"

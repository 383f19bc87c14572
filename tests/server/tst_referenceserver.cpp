// The reference server's own guards: where sign-in may send the browser back to, and who may
// switch its update answers.

#include "tests/support/referenceserver.h"

#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <httplib.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Every byte but letters and digits as %XX, so that control characters reach the server's
// form parser as they are.
QByteArray formEncoded(const QByteArray& value) {
    // QUrl leaves "-._~" alone by default, so they are named here to be encoded too. fromLatin1
    // makes one character of each byte: "/\t/host" becomes "%2F%09%2Fhost". Only bytes below 0x80
    // come through as one %XX, since QUrl encodes through UTF-8.
    return QUrl::toPercentEncoding(QString::fromLatin1(value), {}, "-._~");
}

// A response's status line and headers as they came over the wire: the library's client
// decodes a Location header, which would hide what the server sent.
struct RawAnswer {
    QByteArray statusLine;
    QList<QByteArray> headers;
    // The first matching line wins, and the name must match in letter case. No such header gives
    // nullopt, which differs from a header with an empty value.
    std::optional<QByteArray> header(const QByteArray& name) const {
        for (const QByteArray& line : headers) {
            if (line.startsWith(QByteArray(name + ':')))
                return line.mid(name.size() + 1).trimmed();
        }
        return std::nullopt;
    }
};

// Sends the request over a bare socket and splits the answer by hand. When no connection comes
// about, the answer is empty, so a check of its status line fails instead of passing by accident.
RawAnswer postForm(const QUrl& base, const QByteArray& path, const QByteArray& form) {
    QTcpSocket socket;
    socket.connectToHost(base.host(), quint16(base.port()));
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("POST " + path + " HTTP/1.1\r\nHost: " + base.authority().toLatin1() +
                 "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                 QByteArray::number(form.size()) + "\r\nConnection: close\r\n\r\n" + form);
    QByteArray received;
    // "Connection: close" makes the server end the stream, which ends this loop; without it, the
    // last wait would run its full five seconds.
    while (socket.waitForReadyRead(5000))
        received += socket.readAll();
    // The cut at the blank line keeps the body out of the headers. Splitting at '\n' leaves a '\r'
    // on the lines, which trimmed() takes off.
    const QList<QByteArray> lines = received.left(received.indexOf("\r\n\r\n")).split('\n');
    RawAnswer answer{lines.value(0).trimmed(), {}};
    for (qsizetype i = 1; i < lines.size(); ++i)
        answer.headers.append(lines[i].trimmed());
    return answer;
}

// Each data row makes its own Server, so a version switched by one row can't show up in the next.
class Server {
public:
    // Version 1.00 is the starting value that the update test expects to find again after a
    // refused request.
    Server()
        : server(QStringLiteral(LYRAVO_SERVER_BIN), log.filePath(u"server.log"_s),
                 {u"--version"_s, u"1.00"_s}) {}

    httplib::Client client() const {
        const QUrl base(server.base());
        return httplib::Client(base.host().toStdString(), base.port());
    }
    std::string ownAddress() const { return QUrl(server.base()).authority().toStdString(); }

    // Must stay declared before the server: the folder has to exist when the server gets its log
    // path, and it is removed only after the server member is destroyed.
    QTemporaryDir log;
    test::ReferenceServer server;
};

} // namespace

class TestReferenceServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInReturnsOnlyToLocalPaths_data();
    void signInReturnsOnlyToLocalPaths();
    void updateAnswersSwitchOnlyFromOwnAddress_data();
    void updateAnswersSwitchOnlyFromOwnAddress();
};

void TestReferenceServer::signInReturnsOnlyToLocalPaths_data() {
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<bool>("local");

    QTest::newRow("path") << QByteArray("/ok") << true;
    QTest::newRow("path with query") << QByteArray("/v2/index.php?country=GB&x=%2F") << true;
    // Encoded, a tab is part of the path: browsers keep "%09" as it is.
    QTest::newRow("encoded tab stays a path") << QByteArray("/%09/host") << true;
    // Browsers read a leading "//" as the start of a host name, so this would leave the server
    // although it begins with a slash.
    QTest::newRow("another host") << QByteArray("//host") << false;
    // Browsers treat a backslash in an http address like a slash, which turns this into "//host".
    QTest::newRow("backslash") << QByteArray("/\\host") << false;
    // Browsers drop tabs, line feeds and carriage returns from an address before reading it, so
    // this row and the next two also end up as "//host".
    QTest::newRow("tab") << QByteArray("/\t/host") << false;
    QTest::newRow("line feed") << QByteArray("/\n/host") << false;
    QTest::newRow("carriage return") << QByteArray("/\r/host") << false;
    QTest::newRow("other control character") << QByteArray("/\x01/host") << false;
    QTest::newRow("delete") << QByteArray("/\x7f/host") << false;
    QTest::newRow("absolute address") << QByteArray("http://x") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestReferenceServer::signInReturnsOnlyToLocalPaths() {
    QFETCH(QByteArray, target);
    QFETCH(bool, local);
    Server s;
    QVERIFY2(s.server.isRunning(), qPrintable(s.server.howItEnded()));
    const RawAnswer answer =
        postForm(QUrl(s.server.base()), "/signin.php", "txt1=ann&return=" + formEncoded(target));
    if (local) {
        QVERIFY2(answer.statusLine.startsWith("HTTP/1.1 303 "), answer.statusLine.constData());
        // Compared byte for byte: the "%2F" and "%09" of the rows must come back still encoded.
        QCOMPARE(answer.header("Location"), std::optional(target));
    } else {
        QVERIFY2(answer.statusLine.startsWith("HTTP/1.1 200 "), answer.statusLine.constData());
        // A refused target must leave no Location header at all; an empty one would fail here.
        QCOMPARE(answer.header("Location"), std::optional<QByteArray>());
    }
}

void TestReferenceServer::updateAnswersSwitchOnlyFromOwnAddress_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("host"); // OWN stands for the server's "127.0.0.1:PORT"
    QTest::addColumn<QString>("origin");
    QTest::addColumn<int>("status");

    QTest::newRow("POST to own address") << u"POST"_s << u"OWN"_s << QString() << 200;
    QTest::newRow("POST from own page") << u"POST"_s << u"OWN"_s << u"http://OWN"_s << 200;
    QTest::newRow("GET") << u"GET"_s << u"OWN"_s << QString() << 405;
    QTest::newRow("another host name") << u"POST"_s << u"evil.test"_s << QString() << 403;
    // The port is right and the name usually leads to the same machine, yet the Host text differs
    // from the server's own address, so 403 is expected.
    QTest::newRow("localhost") << u"POST"_s << u"localhost:PORT"_s << QString() << 403;
    QTest::newRow("own address without port") << u"POST"_s << u"127.0.0.1"_s << QString() << 403;
    QTest::newRow("another site's page") << u"POST"_s << u"OWN"_s << u"http://evil.test"_s << 403;
}

void TestReferenceServer::updateAnswersSwitchOnlyFromOwnAddress() {
    QFETCH(QString, method);
    QFETCH(QString, host);
    QFETCH(QString, origin);
    QFETCH(int, status);
    Server s;
    QVERIFY2(s.server.isRunning(), qPrintable(s.server.howItEnded()));
    const QString own = QString::fromStdString(s.ownAddress());
    const QString port = QString::number(QUrl(s.server.base()).port());
    // A Host header given here is sent in place of the one the client would make. With port 8470,
    // "localhost:PORT" becomes "localhost:8470".
    httplib::Headers headers{
        {"Host", host.replace(u"OWN"_s, own).replace(u"PORT"_s, port).toStdString()}};
    // An empty origin column means that no Origin header is sent, not an empty one.
    if (!origin.isEmpty())
        headers.emplace("Origin", origin.replace(u"OWN"_s, own).toStdString());

    httplib::Client client = s.client();
    // The GET carries the version in its query, so a server that obeyed it would be caught by the
    // version check below.
    const httplib::Result answer = method == u"GET"_s
                                       ? client.Get("/v2/control/update?version=9.99", headers)
                                       : client.Post("/v2/control/update", headers, "version=9.99",
                                                     "application/x-www-form-urlencoded");
    // False only when no answer came; a 403 or 405 still counts as an answer.
    QVERIFY(answer);
    QCOMPARE(answer->status, status);
    // The status alone doesn't show whether the switch took place, so the version is read back:
    // "9.99" after a 200, still "1.00" after a refusal. This request has the client's usual Host
    // header.
    const httplib::Result version = client.Get("/v2/version.txt");
    QVERIFY(version);
    QCOMPARE(QByteArray::fromStdString(version->body), QByteArray(status == 200 ? "9.99" : "1.00"));
}

QTEST_GUILESS_MAIN(TestReferenceServer)
#include "tst_referenceserver.moc"

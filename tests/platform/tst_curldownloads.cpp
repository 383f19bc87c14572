/*
 * Runs CurlDownloads against an HTTP server on the loopback interface and compares three things:
 * the path it returns, the bytes in that file and the full list of files in the cache folder. Each
 * test first makes a program folder, then the server, then the downloader. The table rows pair a
 * path with an expected result, and the path selects one of the routes in addRoutes, which plays a
 * good, failing, slow or oversized answer. An empty returned path stands for failure, and the
 * folder listing then has to be empty too.
 */
#include "platform/curldownloads.h"

#include "tests/support/loopbackserver.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <thread>

using namespace Qt::StringLiterals;
using namespace lyravo;
using namespace std::chrono_literals;

namespace {

// Bounds that no test download reaches, for the tests about other rules.
constexpr DownloadLimits kRoomy = kSkinArchiveDownload;

// Sends `size` bytes, one every `pause`, for as long as the client listens.
httplib::ContentProviderWithoutLength trickle(size_t size, std::chrono::milliseconds pause) {
    // httplib calls this again and again with the count of bytes sent so far. As each call writes
    // one byte, offset also counts the calls: trickle(100, 100ms) takes about ten seconds.
    return [size, pause](size_t offset, httplib::DataSink& sink) {
        if (offset >= size) {
            // Without done() the true below would mean "more to come" and httplib would go on
            // calling.
            sink.done();
            return true;
        }
        std::this_thread::sleep_for(pause);
        // A write that fails because the client has gone returns false, which ends the response.
        return sink.write("x", 1);
    };
}

// Each file's content is its own path, so a test sees which answer was stored.
void addRoutes(httplib::Server& server) {
    // httplib hands over the path decoded and without its query, so /files/my%20skin.zip answers
    // "/files/my skin.zip" and /files/blue.zip?v=2 answers "/files/blue.zip".
    server.Get(R"(/files/.*)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.path, "application/zip");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/files/blue.zip");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        // The error comes with a body, so a downloader that stored whatever arrived would leave a
        // file behind.
        res.status = 404;
        res.set_content("<html><body>not here</body></html>", "text/html");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("<html><body>broken</body></html>", "text/html");
    });
    server.Get("/silent", [](const httplib::Request&, httplib::Response& res) {
        // Longer than both the 1000 ms receive time-out and the 3500 ms the failure test allows,
        // so waiting for the late answer fails that test.
        std::this_thread::sleep_for(4s);
        res.set_content("late", "application/zip");
    });
    // A body of the size the path names, with its length stated or sent in chunks without it.
    server.Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        // set_content sends a Content-Length, so the client can know the size before the body
        // arrives.
        res.set_content(std::string(std::stoul(req.matches[1]), 'x'), "application/zip");
    });
    server.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const size_t size = std::stoul(req.matches[1]);
        res.set_chunked_content_provider(
            "application/zip", [size](size_t offset, httplib::DataSink& sink) {
                if (offset >= size) {
                    sink.done();
                    return true;
                }
                // The last block holds the rest: 1001 bytes go out as ten blocks of 100 and one of
                // 1, so a cap of 1000 is passed by the very last byte.
                const std::string block(std::min<size_t>(100, size - offset), 'x');
                return sink.write(block.data(), block.size());
            });
    });
    server.Get("/moved-large", [](const httplib::Request&, httplib::Response& res) {
        // The redirect answer itself is small; the 2000 bytes behind it are what exceeds the cap
        // of 1000.
        res.set_redirect("/sized/2000");
    });
    // A byte every 100 ms: never silent long enough for the receive time-out.
    server.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/zip", trickle(100, 100ms));
    });
    // Sends the first part of the body, then nothing for longer than the receive time-out.
    server.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(2000, "application/zip",
                                 [](size_t offset, size_t, httplib::DataSink& sink) {
                                     // The first call sends 1000 of the 2000 bytes announced. The
                                     // next comes with offset 1000, sleeps, and then gives up the
                                     // response with false, so the body is never complete.
                                     if (offset == 0) {
                                         sink.write(std::string(1000, 'x').data(), 1000);
                                         return true;
                                     }
                                     std::this_thread::sleep_for(4s);
                                     return false;
                                 });
    });
}

// Reads the variable at each call, so the result follows the environment of the running test and
// must not be kept from one test to the next.
QString cacheFolder() {
    return qEnvironmentVariable("XDG_CACHE_HOME") + u"/lyravo/downloads";
}

// Hidden and system files count too, so a partial file under a dot name would show up. A folder
// that doesn't exist gives an empty list.
QStringList cachedFiles() {
    return QDir(cacheFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// A file that can't be opened gives the same empty result as an empty file, so compare it with
// content that isn't empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// QtTest runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestCurlDownloads : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void storesUnderTheUrlFileName_data();
    void storesUnderTheUrlFileName();
    void takesTheNextFreeCounter();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void listsAndDeletesBySourceUrl();
    void keepsWithinTheLimits_data();
    void keepsWithinTheLimits();
};

// The expected name comes from the last segment of the asked URL, with the counter set before the
// last dot: skin.tar.gz becomes skin.tar[1].gz.
void TestCurlDownloads::storesUnderTheUrlFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("content");

    QTest::newRow("counter before the extension")
        << u"/files/blue.zip"_s << u"blue[1].zip"_s << QByteArray("/files/blue.zip");
    QTest::newRow("query left out")
        << u"/files/blue.zip?v=2"_s << u"blue[1].zip"_s << QByteArray("/files/blue.zip");
    QTest::newRow("encoded blank decoded")
        << u"/files/my%20skin.zip"_s << u"my skin[1].zip"_s << QByteArray("/files/my skin.zip");
    QTest::newRow("last extension only")
        << u"/files/skin.tar.gz"_s << u"skin.tar[1].gz"_s << QByteArray("/files/skin.tar.gz");
    QTest::newRow("no extension") << u"/files/notes"_s << u"notes[1]"_s
                                  << QByteArray("/files/notes");
    QTest::newRow("no file name") << u"/files/"_s << u"download[1]"_s << QByteArray("/files/");
    // Decoded, the name is "..", the parent folder, so the fallback name is used as for an empty
    // segment.
    QTest::newRow("encoded dot-dot stays in the cache")
        << u"/files/%2E%2E"_s << u"download[1]"_s << QByteArray("/files/..");
    // The segment decodes to ../../escape.zip, and the part after its last slash becomes the name.
    QTest::newRow("encoded slash stays in the cache")
        << u"/files/..%2F..%2Fescape.zip"_s << u"escape[1].zip"_s
        << QByteArray("/files/../../escape.zip");
    QTest::newRow("redirect named after the asked URL")
        << u"/moved"_s << u"moved[1]"_s << QByteArray("/files/blue.zip");
}

void TestCurlDownloads::storesUnderTheUrlFileName() {
    QFETCH(QString, path);
    QFETCH(QString, stored);
    QFETCH(QByteArray, content);
    test::TestProgramFolder folder;
    test::LoopbackServer server(addRoutes);

    // The temporary downloader is gone after this statement, so the checks below see what stays on
    // disk without it.
    const QString local = CurlDownloads().downloadFile(server.base() + path, kRoomy);

    QCOMPARE(local, cacheFolder() + u'/' + stored);
    QCOMPARE(contentOf(local), content);
    // One name exactly: no partial file or side file may remain next to the download.
    QCOMPARE(cachedFiles(), QStringList{stored});
}

void TestCurlDownloads::takesTheNextFreeCounter() {
    test::TestProgramFolder folder;
    test::LoopbackServer server(addRoutes);
    CurlDownloads downloads;
    const QString url = server.url("/files/blue.zip");

    // Going past 9 shows that the counter grows to two digits and isn't limited to one.
    for (int n = 1; n <= 11; ++n)
        QCOMPARE(downloads.downloadFile(url, kRoomy), cacheFolder() + u"/blue[%1].zip"_s.arg(n));
    QVERIFY(QFile::remove(cacheFolder() + u"/blue[2].zip"));
    // The lowest free number wins: the gap at 2 is filled first, and the next download goes past
    // 11 to 12.
    QCOMPARE(downloads.downloadFile(url, kRoomy), QString(cacheFolder() + u"/blue[2].zip"));
    QCOMPARE(downloads.downloadFile(url, kRoomy), QString(cacheFolder() + u"/blue[12].zip"));
    QCOMPARE(contentOf(cacheFolder() + u"/blue[12].zip"), QByteArray("/files/blue.zip"));
}

void TestCurlDownloads::failureLeavesNothing_data() {
    QTest::addColumn<QString>("path"); // a URL of its own when it has a scheme
    QTest::newRow("404 with an HTML body") << u"/missing"_s;
    QTest::newRow("500 with an HTML body") << u"/broken"_s;
    QTest::newRow("silent after the request") << u"/silent"_s;
    QTest::newRow("stalled in the middle of the body") << u"/stall"_s;
    QTest::newRow("closed port") << u"closed"_s;
    QTest::newRow("not http") << u"file:///etc/hostname"_s;
    QTest::newRow("not a URL") << u"not a url"_s;
}

void TestCurlDownloads::failureLeavesNothing() {
    QFETCH(QString, path);
    test::TestProgramFolder folder;
    QString url;
    int closedPort = 0;
    {
        // The server ends with this block, so a connection to its port is refused.
        test::LoopbackServer closed(addRoutes); // a free port, let go again
        closedPort = QUrl(closed.base()).port();
    }
    test::LoopbackServer server(addRoutes);
    // The word "closed" stands for the freed port, a leading slash for a path on the running
    // server, and anything else is passed on as it is.
    if (path == u"closed")
        url = u"http://127.0.0.1:%1/files/blue.zip"_s.arg(closedPort);
    else if (path.startsWith(u'/'))
        url = server.base() + path;
    else
        url = path;

    // One second of silence ends a transfer. The bound of 3500 ms below leaves room for that, yet
    // stays under the four seconds that /silent and /stall sleep.
    CurlDownloads downloads({.connect = 1000ms, .receive = 1000ms});
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(downloads.downloadFile(url, kRoomy), QString());
    QVERIFY2(clock.elapsed() < 3500, "the receive time-out ends a stalled download");
    // Matters most for /stall, where 1000 bytes had already arrived before the failure.
    QCOMPARE(cachedFiles(), QStringList());
}

// The cache is listed by the URLs its files came from; a file of unknown source by its own.
void TestCurlDownloads::listsAndDeletesBySourceUrl() {
    test::TestProgramFolder folder;
    test::LoopbackServer server(addRoutes);
    CurlDownloads downloads;
    const QString blue = server.url("/files/blue.zip");
    const QString cookie = server.url("/files/Cookie.txt");
    // The same URL twice gives two files, blue[1].zip and blue[2].zip, and so two equal entries in
    // the list.
    QVERIFY(!downloads.downloadFile(blue, kRoomy).isEmpty());
    QVERIFY(!downloads.downloadFile(blue, kRoomy).isEmpty());
    QVERIFY(!downloads.downloadFile(cookie, kRoomy).isEmpty());
    // Written by hand instead of downloaded, so no source URL is known for it.
    QFile older(cacheFolder() + u"/older.bin");
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.close();
    const QString olderUrl = QUrl::fromLocalFile(older.fileName()).toString();

    QCOMPARE(downloads.cacheEntries(), (QStringList{blue, blue, cookie, olderUrl}));
    // One call removes both files that came from this URL.
    downloads.deleteCacheEntry(blue);
    QCOMPARE(cachedFiles(), (QStringList{u"Cookie[1].txt"_s, u"older.bin"_s}));
    downloads.deleteCacheEntry(olderUrl);
    // Deleting a URL with no file in the cache changes nothing.
    downloads.deleteCacheEntry(server.url("/files/absent.zip"));
    QCOMPARE(downloads.cacheEntries(), QStringList{cookie});
    // A name freed by a deletion is taken again, with the new download's source.
    const QString green = server.url("/files/blue.zip?v=green");
    // The query isn't part of the name, so green takes the name blue[1].zip, but it is part of the
    // source. A record left from the deleted file would list blue here.
    QCOMPARE(downloads.downloadFile(green, kRoomy), QString(cacheFolder() + u"/blue[1].zip"));
    // green comes first although cookie was downloaded earlier, so the list isn't in order of
    // download.
    QCOMPARE(downloads.cacheEntries(), (QStringList{green, cookie}));
}

// The cap is inclusive: 1000 bytes pass and 1001 fail. The size rows have a minute of total time
// and the time rows a cap of a million bytes, so one limit is tested at a time. The LL suffix
// gives the values the column's type, qint64, which QtTest requires to match.
void TestCurlDownloads::keepsWithinTheLimits_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("largestFile");
    QTest::addColumn<int>("totalMs");
    QTest::addColumn<bool>("stored");

    QTest::newRow("stated length at the cap") << u"/sized/1000"_s << 1000LL << 60'000 << true;
    QTest::newRow("stated length over the cap") << u"/sized/1001"_s << 1000LL << 60'000 << false;
    QTest::newRow("unstated length at the cap") << u"/chunked/1000"_s << 1000LL << 60'000 << true;
    QTest::newRow("unstated length over the cap")
        << u"/chunked/1001"_s << 1000LL << 60'000 << false;
    QTest::newRow("redirect to a file over the cap")
        << u"/moved-large"_s << 1000LL << 60'000 << false;
    QTest::newRow("body in chunks within the total time")
        << u"/chunked/5000"_s << 1000LL * 1000 << 1500 << true;
    QTest::newRow("trickle past the total time") << u"/trickle"_s << 1000LL * 1000 << 1500 << false;
}

// A download past its limits fails like any other: nothing in the cache, and a server that
// keeps sending a byte now and then is cut off by the total time, not waited for.
void TestCurlDownloads::keepsWithinTheLimits() {
    QFETCH(QString, path);
    QFETCH(qint64, largestFile);
    QFETCH(int, totalMs);
    QFETCH(bool, stored);
    test::TestProgramFolder folder;
    test::LoopbackServer server(addRoutes);
    // The trickle's gaps of 100 ms stay far below this receive time-out, so the total time has to
    // end it.
    CurlDownloads downloads({.connect = 1000ms, .receive = 1000ms});

    QElapsedTimer clock;
    clock.start();
    const QString local =
        downloads.downloadFile(server.base() + path, {.largestFile = largestFile,
                                                      .total = std::chrono::milliseconds(totalMs)});

    // For the trickle this is 3000 ms, against the ten seconds its whole body would take.
    QVERIFY2(clock.elapsed() < totalMs + 1500, "the total time-out ends the download");
    if (stored) {
        QVERIFY(!local.isEmpty());
        // The size is the last part of the path, /chunked/5000 giving 5000, so a row expected to
        // be stored must end in its size.
        QCOMPARE(QFileInfo(local).size(), path.section(u'/', -1).toLongLong());
        QCOMPARE(cachedFiles().size(), 1);
    } else {
        QCOMPARE(local, QString());
        QCOMPARE(cachedFiles(), QStringList());
    }
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCurlDownloads)
#include "tst_curldownloads.moc"

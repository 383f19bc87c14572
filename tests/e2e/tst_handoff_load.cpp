// Many protocol handlers at once against one running player with the real reference page:
// twenty senders, each running the real handler program for 500 links one after the other.
// Every link is carried out exactly once and each sender's links in the order it sent them,
// the mailbox keeps no connection open afterwards, and the page still answers.
//
// LYRAVO_LOAD_SENDERS and LYRAVO_LOAD_LINKS change the 20 senders and 500 links each.

#include "platform/page.h"
#include "platform/realplatform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;

namespace {

int configured(const char* name, int fallback) {
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Descriptors of this process that are sockets: the mailbox's listener and its connections,
// besides the web engine's own, which stay as they are while the page is idle.
int openSockets() {
    int sockets = 0;
    for (const QString& name :
         QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::System)) {
        char target[64] = {};
        const QByteArray path = "/proc/self/fd/" + name.toLatin1();
        if (::readlink(path.constData(), target, sizeof target - 1) > 0 &&
            qstrncmp(target, "socket:", 7) == 0)
            ++sockets;
    }
    return sockets;
}

// One sender: runs the handler for its links one after the other, each once the previous has
// ended, and counts the runs that reported the link carried out.
class Sender {
public:
    Sender(QString program, int number, int links)
        : program_(std::move(program))
        , number_(number)
        , links_(links) {}

    void start() { sendNext(); }
    bool done() const { return ended_ == links_; }
    int delivered() const { return delivered_; }
    const QStringList& errors() const { return errors_; }

private:
    void sendNext() {
        auto* handler = new QProcess;
        handler->setStandardOutputFile(QProcess::nullDevice());
        QObject::connect(handler, &QProcess::finished,
                         [this, handler](int code, QProcess::ExitStatus status) {
                             if (status == QProcess::NormalExit && code == 0)
                                 ++delivered_;
                             else if (errors_.size() < 5)
                                 errors_.append(QString::fromUtf8(handler->readAllStandardError()));
                             handler->deleteLater();
                             if (++ended_ < links_)
                                 sendNext();
                         });
        handler->start(program_, {u"lyravo:volume/%1.%2"_s.arg(number_).arg(sent_++)});
    }

    QString program_;
    int number_;
    int links_;
    int sent_ = 0;
    int ended_ = 0;
    int delivered_ = 0;
    QStringList errors_;
};

// One page round trip: a field read, which waits until the page has run all asked before it.
qint64 roundTripUs(Page& page) {
    QElapsedTimer clock;
    clock.start();
    page.readField(u"player"_s, u"detect"_s);
    return clock.nsecsElapsed() / 1000;
}

qint64 medianRoundTripUs(Page& page) {
    QList<qint64> times;
    for (int i = 0; i < 7; ++i)
        times.append(roundTripUs(page));
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

class TestHandoffLoad : public QObject {
    Q_OBJECT
public:
    explicit TestHandoffLoad(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void everyLinkOnceInOrder();
    void cleanupTestCase();

private:
    const test::TestProgramFolder& folder_;
    QTemporaryDir scratch_;
    std::unique_ptr<test::ReferenceServer> server_;
    std::unique_ptr<RealPlatform> real_;
    std::unique_ptr<Forms> forms_;
    frmMain* main_ = nullptr;
};

void TestHandoffLoad::initTestCase() {
    server_ = std::make_unique<test::ReferenceServer>(QStringLiteral(LYRAVO_SERVER_BIN),
                                                      scratch_.filePath(u"server.log"_s),
                                                      test::benchStartPage());
    QVERIFY(server_->isRunning());
    folder_.write(u"install.ini"_s, server_->installSettings());
    folder_.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\n");
    folder_.addSkin(u"default"_s);
    folder_.write(u"My Lyravo Playlists/.keep"_s, QByteArray());
    real_ = std::make_unique<RealPlatform>(u"Lyravo Player"_s);
    forms_ = std::make_unique<Forms>(real_->services());
    main_ = test::startPlayer(*forms_);
    QVERIFY2(main_, "the player page did not come up");
}

void TestHandoffLoad::everyLinkOnceInOrder() {
    const int senderCount = configured("LYRAVO_LOAD_SENDERS", 20);
    const int links = configured("LYRAVO_LOAD_LINKS", 500);
    // A copy of the handler has no player beside it to start: a link that finds no player
    // fails instead of starting a second one.
    const QString handler = scratch_.filePath(u"lprotocol"_s);
    QVERIFY(QFile::copy(QStringLiteral(LYRAVO_LPROTOCOL_BIN), handler));
    Page& page = main_->page();
    const qint64 idleRoundTripUs = medianRoundTripUs(page);
    const int socketsBefore = openSockets();

    std::vector<std::unique_ptr<Sender>> senders;
    for (int number = 0; number < senderCount; ++number)
        senders.push_back(std::make_unique<Sender>(handler, number, links));
    QElapsedTimer clock;
    clock.start();
    for (const auto& sender : senders)
        sender->start();
    const auto allDone = [&senders] {
        return std::all_of(senders.begin(), senders.end(), [](const auto& s) { return s->done(); });
    };
    QVERIFY(QTest::qWaitFor(allDone, 30 * 60 * 1000));
    const qint64 sendingMs = clock.elapsed();

    const qint64 firstRoundTripUs = roundTripUs(page);
    const qint64 loadedRoundTripUs = medianRoundTripUs(page);
    const QJsonArray calls =
        QJsonDocument::fromJson(
            evaluate(page, u"JSON.stringify(hostCalls.filter(function(c){"
                           u"return c.name=='setVolume'}).map(function(c){return c.args[0]}))"_s)
                .toUtf8())
            .array();
    // Connections close once their sender has its answer; give the last ones a moment.
    (void)QTest::qWaitFor([&] { return openSockets() <= socketsBefore; }, 10000);
    const int socketsAfter = openSockets();

    int delivered = 0;
    for (const auto& sender : senders)
        delivered += sender->delivered();
    QList<int> next(senderCount, 0);
    int outOfOrder = 0, foreign = 0;
    for (const QJsonValue& call : calls) {
        const QStringList parts = call.toString().split(u'.');
        const int number = parts.value(0).toInt();
        if (parts.size() != 2 || number < 0 || number >= senderCount) {
            ++foreign;
            continue;
        }
        if (parts.at(1).toInt() != next[number])
            ++outOfOrder;
        next[number] = parts.at(1).toInt() + 1;
    }
    qInfo("%d senders x %d links in %lld ms: %d reported delivered, %lld carried out, %d out of "
          "order or repeated; sockets %d before, %d after; page round trip %.1f ms idle before, "
          "%.1f ms first and %.1f ms median after",
          senderCount, links, sendingMs, delivered, static_cast<long long>(calls.size()),
          outOfOrder, socketsBefore, socketsAfter, double(idleRoundTripUs) / 1000,
          double(firstRoundTripUs) / 1000, double(loadedRoundTripUs) / 1000);

    for (const auto& sender : senders)
        QVERIFY2(sender->errors().isEmpty(), qPrintable(sender->errors().join(u'\n')));
    QCOMPARE(delivered, senderCount * links);
    QCOMPARE(calls.size(), senderCount * links);
    QCOMPARE(foreign, 0);
    QCOMPARE(outOfOrder, 0);
    QCOMPARE(next, QList<int>(senderCount, links));
    QCOMPARE(socketsAfter, socketsBefore);
    // Not a speed target (bench/handoff has those): only that the player is not left hanging.
    QVERIFY2(loadedRoundTripUs < 2'000'000, qPrintable(QString::number(loadedRoundTripUs)));
}

void TestHandoffLoad::cleanupTestCase() {
    if (main_) {
        QSignalSpy ended(forms_.get(), &Forms::allUnloaded);
        main_->close();
        QVERIFY(ended.count() == 1 || ended.wait(10000));
    }
}

int main(int argc, char* argv[]) {
    // Qt Test's watchdog ends a test function after five minutes; 10 000 hand-offs on a busy
    // machine may take longer.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "1800000");
    return test::runWebEngineTest<TestHandoffLoad>(argc, argv);
}

#include "tst_handoff_load.moc"

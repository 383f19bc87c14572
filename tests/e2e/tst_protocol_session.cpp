// lyravo: links handed over by the real protocol handler: to a player running with the real
// reference page, between two players, and to a player the handler has to start first.

#include "platform/localmailbox.h"
#include "platform/page.h"
#include "platform/realplatform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/handoff.h"
#include "player/startup/frmSplashscreen.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;

namespace {

constexpr int kHandOffTimeout = 30000;
constexpr int kStartTimeout = 150000; // a whole player start, page included

struct HandlerRun {
    int exitCode = -1;
    QString errors;
};

// Runs the protocol handler while this process goes on serving its events (its own player's
// mailbox among them).
HandlerRun
runHandler(const QStringList& arguments, int timeoutMs = kHandOffTimeout,
           const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess handler;
    handler.setProcessEnvironment(environment);
    QSignalSpy finished(&handler, &QProcess::finished);
    handler.start(QStringLiteral(LYRAVO_LPROTOCOL_BIN), arguments);
    if (!finished.wait(timeoutMs)) {
        handler.kill();
        handler.waitForFinished();
        return {};
    }
    return {handler.exitStatus() == QProcess::NormalExit ? handler.exitCode() : -1,
            QString::fromUtf8(handler.readAllStandardError())};
}

QString lastCall(Page& page, const QString& name) {
    return evaluate(page, u"JSON.stringify(hostCalls.filter(function(c){return c.name=='"_s + name +
                              u"'}).map(function(c){return c.args}).pop())"_s);
}

bool logHas(const test::ReferenceServer& server, const QString& start) {
    for (const QString& line : server.logLines()) {
        if (line.startsWith(start))
            return true;
    }
    return false;
}

} // namespace

class TestProtocolSession : public QObject {
    Q_OBJECT
public:
    explicit TestProtocolSession(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void handlerStartsPlayerWhenNoneRuns();
    void handlerDrivesRunningPlayer_data();
    void handlerDrivesRunningPlayer();
    void handlerAddsChannel();
    void searchFromCompanionPageReachesPlayer();
    void secondPlayerPartnersWithFirst();
    void handlerWithoutLinkFails();
    void cleanupTestCase();

private:
    const test::TestProgramFolder& folder_;
    std::unique_ptr<test::RealPlayerSession> session_;
    test::ReferenceServer* server_ = nullptr;
    frmMain* main_ = nullptr;
};

void TestProtocolSession::initTestCase() {
    session_ =
        std::make_unique<test::RealPlayerSession>(folder_, QStringLiteral(LYRAVO_SERVER_BIN));
    server_ = &session_->server();
    QVERIFY(server_->isRunning());
}

// Runs first, while this process has no player: the handler starts the real player program
// with its own runtime folder and hands the link over once the page has loaded.
void TestProtocolSession::handlerStartsPlayerWhenNoneRuns() {
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    environment.insert(u"HOME"_s, folder_.file(u"home"_s));
    environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);

    QElapsedTimer clock;
    clock.start();
    const HandlerRun run =
        runHandler({u"lyravo:search/started+here"_s}, kStartTimeout, environment);
    qInfo("the handler started the player and handed the link over in %lld ms",
          static_cast<long long>(clock.elapsed()));
    LocalMailbox markers(runtime.path() + u"/lyravo"_s);
    const QList<PartnerWindow> players = markers.partnerWindows();
    const auto endPlayers = qScopeGuard([&] {
        for (const PartnerWindow& player : players)
            ::kill(static_cast<pid_t>(player.processId), SIGTERM);
    });

    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(players.size(), 1);
    QVERIFY(players.first().ready);
    QTRY_VERIFY_WITH_TIMEOUT(logHas(*server_, u"GET\t/v2/search?kind=1&q=started%20here\t"_s),
                             kHandOffTimeout);
}

void TestProtocolSession::handlerDrivesRunningPlayer_data() {
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("arguments");

    QTest::newRow("search") << u"lyravo:search/two+words"_s << u"makeRequest"_s
                            << u"[1,\"two words\"]"_s;
    QTest::newRow("search that tries to break out")
        << u"lyravo:search/x%27);document.title=%27broken"_s << u"makeRequest"_s
        << u"[1,\"x');document.title='broken\"]"_s;
    QTest::newRow("blanks as separate arguments")
        << u"lyravo:search/one two"_s << u"makeRequest"_s << u"[1,\"one two\"]"_s;
    QTest::newRow("channel") << u"lyravo:channel/Chan%C3%A9"_s << u"makeRequestImportFromResults"_s
                             << u"[\"Chané\"]"_s;
    QTest::newRow("play") << u"lyravo:play/Title*vid1"_s << u"loadNewVideo"_s << u"[\"vid1\"]"_s;
    QTest::newRow("controls pause") << u"lyravo:controls/pause"_s << u"pause"_s << u"[]"_s;
    QTest::newRow("controls play") << u"lyravo:controls/play"_s << u"play"_s << u"[]"_s;
    QTest::newRow("volume") << u"lyravo:volume/30"_s << u"setVolume"_s << u"[\"30\"]"_s;
}

void TestProtocolSession::handlerDrivesRunningPlayer() {
    if (!main_) {
        main_ = session_->start();
        QVERIFY2(main_, "the player page did not come up");
    }
    QFETCH(QString, link);
    QFETCH(QString, function);
    QFETCH(QString, arguments);
    // A start through a shell may split the link at its blanks.
    const HandlerRun run = runHandler(link.split(u' '));
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.exitCode, 0);
    // The handler returns once the player has made its page calls; the page runs them in order.
    QTRY_COMPARE_WITH_TIMEOUT(lastCall(main_->page(), function), arguments, kHandOffTimeout);
    QVERIFY(evaluate(main_->page(), u"document.title"_s) != u"broken"_s);
}

void TestProtocolSession::handlerAddsChannel() {
    QVERIFY(main_);
    const HandlerRun run = runHandler({u"lyravo:addchannel/My+%27Channel%27%0Anext"_s});
    QCOMPARE(run.exitCode, 0);
    // The file is written before the handler is answered.
    QCOMPARE(folder_.read(u"channelfavs.lyv"_s), QByteArray("My 'Channel' next\r\n"));
}

// A companion page's search goes through the handler of the program folder to the player.
void TestProtocolSession::searchFromCompanionPageReachesPlayer() {
    QVERIFY(main_);
    QFile::remove(folder_.file(u"lprotocol"_s));
    QVERIFY(QFile::link(QStringLiteral(LYRAVO_LPROTOCOL_BIN), folder_.file(u"lprotocol"_s)));
    QVERIFY(startSearchHandOff(session_->services().shell, u"charts pick"_s));
    QTRY_COMPARE_WITH_TIMEOUT(lastCall(main_->page(), u"makeRequest"_s), u"[1,\"charts pick\"]"_s,
                              kHandOffTimeout);
}

// A second player, started while the first runs, finds it and both know each other's mailbox.
void TestProtocolSession::secondPlayerPartnersWithFirst() {
    QVERIFY(main_);
    test::FakePlatform fakes;
    LocalMailbox mailbox;
    Platform services{fakes.http,      fakes.sound,      fakes.dialogs,
                      fakes.shell,     fakes.processes,  fakes.services().createBrowser,
                      fakes.downloads, fakes.archive,    mailbox,
                      fakes.registry,  fakes.screenSaver};
    Forms second(services);
    second.splash().load();
    QCOMPARE(second.main().partnerHandle(), session_->services().mailbox.handle());
    QCOMPARE(main_->partnerHandle(), mailbox.handle());
    second.unloadAllForms(QString());
}

void TestProtocolSession::handlerWithoutLinkFails() {
    const HandlerRun run = runHandler({});
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.errors.startsWith(u"Usage: lprotocol"_s));
}

void TestProtocolSession::cleanupTestCase() {
    if (session_)
        QVERIFY(session_->stop());
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestProtocolSession>(argc, argv);
}

#include "tst_protocol_session.moc"

// The desktop's media controls against the real player and the reference page, on a private
// session bus (the test runs under dbus-run-session): playerctl and gdbus reach the page,
// the title follows the page's, wrong calls and floods leave the player working, and the
// player program itself offers its controls under a second player's name and quits.

#include "platform/mprismediacontrols.h"
#include "platform/page.h"
#include "platform/realplatform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/mediacontrolslink.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/webenginetest.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::evaluate;

namespace {

// Sends media control calls from playerctl and gdbus, each a process of its own, to a player
// living in this test process, and reads the page's hostCalls list to see what arrived.
// initTestCase wires session, controls and link once; the slots share them in declaration order,
// so playing state and volume carry over from one to the next. The tools wait for answers from
// this process, so runTool keeps the event loop running. One slot also starts the player program
// as a second player, and cleanupTestCase ends the shared one over the bus. Timeouts are in
// milliseconds.
constexpr int kToolTimeout = 20000;
constexpr int kPlayerTimeout = 90000;

const QString kService = mpris::kServiceName.toString();

// The exit code stays -1 after a timeout, a crash or a failed start. The output is standard output
// only, without surrounding white space.
struct ToolRun {
    int exitCode = -1;
    QString output;
};

// Runs a command-line tool while this process goes on serving the bus.
ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess tool;
    // Connected before the start, so that even a tool that ends at once is noticed.
    QSignalSpy finished(&tool, &QProcess::finished);
    tool.start(program, arguments);
    // QSignalSpy::wait() runs the event loop. QProcess::waitForFinished() would block this thread
    // while the tool waits for the player's reply. A tool that cannot be started never emits
    // finished and so uses up the whole timeout.
    if (!finished.wait(kToolTimeout)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return {tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1,
            QString::fromUtf8(tool.readAllStandardOutput()).trimmed()};
}

ToolRun playerctl(const QStringList& arguments, const QString& player = u"lyravo"_s) {
    return runTool(u"playerctl"_s, QStringList{u"--player="_s + player} + arguments);
}

// The arguments are in GVariant text form: <'loud'> is a variant holding a string, <7.5> one
// holding a double.
ToolRun gdbusCall(const QString& method, const QStringList& arguments = {},
                  const QString& service = kService) {
    return runTool(u"gdbus"_s,
                   QStringList{u"call"_s, u"--session"_s, u"--dest"_s, service, u"--object-path"_s,
                               mpris::kObjectPath.toString(), u"--method"_s, method} +
                       arguments);
}

// Counts over the whole life of the page, so callers compare with a count taken beforehand. The
// name is pasted between single quotes in the script and must not contain one.
int callCount(Page& page, const QString& name) {
    return evaluate(page, u"String(hostCalls.filter(function(c){return c.name=='"_s + name +
                              u"'}).length)"_s)
        .toInt();
}

// Gives the arguments of the latest such call as JSON text: a call with the string 30 gives
// ["30"], one without arguments gives [].
QString lastArguments(Page& page, const QString& name) {
    return evaluate(page, u"JSON.stringify(hostCalls.filter(function(c){return c.name=='"_s + name +
                              u"'}).map(function(c){return c.args}).pop())"_s);
}

} // namespace

class TestMprisSession : public QObject {
    Q_OBJECT
public:
    explicit TestMprisSession(const test::TestProgramFolder& folder)
        : folder_(folder) {}

private Q_SLOTS:
    void initTestCase();
    void methodsReachThePage_data();
    void methodsReachThePage();
    void volumeReachesThePage();
    void statusFollowsWhatWasAsked();
    void titleFollowsThePage();
    void wrongCallsLeaveThePlayerWorking();
    void floodLeavesTheCommandChannelWorking();
    void playerProgramOffersControlsAndQuits();
    void cleanupTestCase();

private:
    const test::TestProgramFolder& folder_;
    // Keep the order of these three members: destruction runs backwards, so the link goes before
    // the controls and the session whose forms it was built on.
    std::unique_ptr<test::RealPlayerSession> session_;
    std::unique_ptr<MprisMediaControls> controls_;
    std::unique_ptr<MediaControlsLink> link_;
    // Null until the page is up; the code that uses it checks first.
    frmMain* main_ = nullptr;
};

void TestMprisSession::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
    QVERIFY2(!QStandardPaths::findExecutable(u"playerctl"_s).isEmpty(), "playerctl is missing");
    session_ =
        std::make_unique<test::RealPlayerSession>(folder_, QStringLiteral(LYRAVO_SERVER_BIN));
    QVERIFY(session_->server().isRunning());

    // Wired as the player program wires them.
    Forms& forms = session_->makeForms();
    controls_ = std::make_unique<MprisMediaControls>(MprisMediaControls::sessionBus(), u"lyravo"_s);
    link_ = std::make_unique<MediaControlsLink>(forms, *controls_);
    QVERIFY(controls_->start());
    // The helpers call this name by default, so the player must hold the plain one and not the
    // name with a process number that a second player takes.
    QCOMPARE(controls_->serviceName(), kService);
    main_ = session_->start();
    QVERIFY2(main_, "the player page did not come up");
}

void TestMprisSession::methodsReachThePage_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("function");

    QTest::newRow("playerctl play") << u"playerctl"_s << u"play"_s << u"play"_s;
    QTest::newRow("playerctl pause") << u"playerctl"_s << u"pause"_s << u"pause"_s;
    QTest::newRow("playerctl stop") << u"playerctl"_s << u"stop"_s << u"stop"_s;
    QTest::newRow("playerctl next") << u"playerctl"_s << u"next"_s << u"getNextPlaylist"_s;
    QTest::newRow("playerctl previous") << u"playerctl"_s << u"previous"_s << u"getPrevPlaylist"_s;
    QTest::newRow("gdbus Play") << u"gdbus"_s << u"org.mpris.MediaPlayer2.Player.Play"_s
                                << u"play"_s;
    // Depends on the row before it: Play leaves the player playing, so PlayPause has to arrive as
    // pause.
    QTest::newRow("gdbus PlayPause while playing")
        << u"gdbus"_s << u"org.mpris.MediaPlayer2.Player.PlayPause"_s << u"pause"_s;
}

void TestMprisSession::methodsReachThePage() {
    QVERIFY(main_);
    QFETCH(QString, tool);
    QFETCH(QString, command);
    QFETCH(QString, function);
    // Earlier rows may have called the same function, so the check is for exactly one call more
    // than now.
    const int before = callCount(main_->page(), function);
    const ToolRun run = tool == u"gdbus" ? gdbusCall(command) : playerctl({command});
    QCOMPARE(run.exitCode, 0);
    // Exit code 0 only says that the bus call was answered. The page may run the function later,
    // hence the polling.
    QTRY_COMPARE_WITH_TIMEOUT(callCount(main_->page(), function), before + 1, kToolTimeout);
    QCOMPARE(lastArguments(main_->page(), function), u"[]"_s);
}

void TestMprisSession::volumeReachesThePage() {
    QVERIFY(main_);
    QCOMPARE(playerctl({u"volume"_s, u"0.3"_s}).exitCode, 0);
    // MPRIS gives volume as a fraction and the page takes a percentage as text: 0.3 arrives as
    // "30".
    QTRY_COMPARE_WITH_TIMEOUT(lastArguments(main_->page(), u"setVolume"_s), u"[\"30\"]"_s,
                              kToolTimeout);
    QCOMPARE(playerctl({u"volume"_s}).output.toDouble(), 0.3);
}

void TestMprisSession::statusFollowsWhatWasAsked() {
    QVERIFY(main_);
    QCOMPARE(playerctl({u"play"_s}).exitCode, 0);
    // Read once, without polling: the status has to be right as soon as the request has been
    // answered.
    QCOMPARE(playerctl({u"status"_s}).output, u"Playing"_s);
    QCOMPARE(playerctl({u"pause"_s}).exitCode, 0);
    QCOMPARE(playerctl({u"status"_s}).output, u"Paused"_s);
}

void TestMprisSession::titleFollowsThePage() {
    QVERIFY(main_);
    main_->page().runScript(u"document.title='Über & Song'"_s);
    // Each try runs playerctl afresh until the new title has travelled from the page to the bus.
    QTRY_COMPARE_WITH_TIMEOUT(playerctl({u"metadata"_s, u"xesam:title"_s}).output, u"Über & Song"_s,
                              kToolTimeout);
    const QString track = playerctl({u"metadata"_s, u"mpris:trackid"_s}).output;
    QVERIFY2(track.contains(u"/org/lyravo/"_s), qPrintable(track));
}

void TestMprisSession::wrongCallsLeaveThePlayerWorking() {
    QVERIFY(main_);
    const QString set = u"org.freedesktop.DBus.Properties.Set"_s;
    const QString player = mpris::kPlayerInterface.toString();
    // Three calls of the wrong type: a string for the volume, a string for the seek offset and an
    // argument for Play, which takes none. Each has to end in an error.
    QVERIFY(gdbusCall(set, {player, u"Volume"_s, u"<'loud'>"_s}).exitCode != 0);
    QVERIFY(gdbusCall(u"org.mpris.MediaPlayer2.Player.Seek"_s, {u"'far'"_s}).exitCode != 0);
    QVERIFY(gdbusCall(u"org.mpris.MediaPlayer2.Player.Play"_s, {u"42"_s}).exitCode != 0);
    const QString volumeBefore = lastArguments(main_->page(), u"setVolume"_s);
    // Numbers out of range are accepted but limited: -2.0 reaches the page as 0 and 7.5 as 100.
    QCOMPARE(gdbusCall(set, {player, u"Volume"_s, u"<-2.0>"_s}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(lastArguments(main_->page(), u"setVolume"_s), u"[\"0\"]"_s,
                              kToolTimeout);
    QCOMPARE(gdbusCall(set, {player, u"Volume"_s, u"<7.5>"_s}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(lastArguments(main_->page(), u"setVolume"_s), u"[\"100\"]"_s,
                              kToolTimeout);
    // Read after the three refused calls, so this also shows that none of them had set full
    // volume.
    QVERIFY(volumeBefore != u"[\"100\"]"_s);
    const int plays = callCount(main_->page(), u"play"_s);
    QCOMPARE(playerctl({u"play"_s}).exitCode, 0);
    QTRY_COMPARE_WITH_TIMEOUT(callCount(main_->page(), u"play"_s), plays + 1, kToolTimeout);
}

// A thousand presses as fast as a client can send them: every one reaches the page in turn,
// and the page's own requests are still carried out afterwards.
void TestMprisSession::floodLeavesTheCommandChannelWorking() {
    QVERIFY(main_);
    Page& page = main_->page();
    // PlayPause alternates between the two functions, so only their sum grows by one with each
    // press: 1000 presses make it before + 1000.
    const int before = callCount(page, u"play"_s) + callCount(page, u"pause"_s);
    // A connection of its own makes the calls travel over the bus like another program's.
    // asyncCall does not wait for replies, so the presses pile up.
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"flooding client"_s);
    for (int i = 0; i < 1000; ++i)
        client.asyncCall(QDBusMessage::createMethodCall(kService, mpris::kObjectPath.toString(),
                                                        mpris::kPlayerInterface.toString(),
                                                        u"PlayPause"_s));
    QTRY_COMPARE_WITH_TIMEOUT(callCount(page, u"play"_s) + callCount(page, u"pause"_s),
                              before + 1000, 60000);
    // The value goes into transmit before detect names the command, so that it is in place when
    // the player acts on it.
    page.runScript(u"document.forms['player'].elements['transmit'].value='hq after flood';"
                   "document.forms['player'].elements['detect'].value='sethq'"_s);
    QTRY_COMPARE_WITH_TIMEOUT(main_->playerhq, u"hq after flood"_s, kToolTimeout);
    // The emptied field shows that the command was taken and the page can send the next one.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(page, u"document.forms['player'].elements['detect'].value"_s), QString(),
        kToolTimeout);
}

// The player program wires the controls itself. Started beside the player above, it takes the
// second player's name; its title is its page's; Quit ends it the way "exit" does.
void TestMprisSession::playerProgramOffersControlsAndQuits() {
    QProcess player;
    // The inherited environment carries the address of the private session bus, so the program
    // joins the same bus as this test.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    if (geteuid() == 0) // the web engine's sandbox refuses to run as root
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&player, &QProcess::finished);
    player.start(QStringLiteral(LYRAVO_PLAYER_BIN), {});
    QVERIFY(player.waitForStarted());
    // Ends the program if a check fails early; after a successful Quit it finds nothing to do.
    const auto stop = qScopeGuard([&] {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished();
        }
    });

    // A process number of 4711 would give lyravo.instance4711, on the bus as
    // org.mpris.MediaPlayer2.lyravo.instance4711.
    const QString instance = u"lyravo.instance"_s + QString::number(player.processId());
    QTRY_VERIFY_WITH_TIMEOUT(QDBusConnection::sessionBus().interface()->isServiceRegistered(
                                 u"org.mpris.MediaPlayer2."_s + instance),
                             kPlayerTimeout);
    QCOMPARE(gdbusCall(u"org.freedesktop.DBus.Properties.Get"_s,
                       {mpris::kRootInterface.toString(), u"Identity"_s},
                       u"org.mpris.MediaPlayer2."_s + instance)
                 .output,
             u"(<'Lyravo Player'>,)"_s);
    // The reference page is titled "Lyravo Player" too.
    QTRY_COMPARE_WITH_TIMEOUT(playerctl({u"metadata"_s, u"xesam:title"_s}, instance).output,
                              u"Lyravo Player"_s, kPlayerTimeout);
    // playerctl has no quit; desktops call the method.
    QCOMPARE(
        gdbusCall(u"org.mpris.MediaPlayer2.Quit"_s, {}, u"org.mpris.MediaPlayer2."_s + instance)
            .exitCode,
        0);
    // The program may already end while gdbusCall runs its event loop. wait() only sees signals
    // that arrive after it is called, so the count is checked as well.
    QVERIFY(finished.wait(30000) || finished.count() == 1);
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.exitCode(), 0);
}

void TestMprisSession::cleanupTestCase() {
    if (main_) {
        // Set up before Quit, because the forms may unload while gdbusCall is still waiting for
        // its tool; the count is then 1 already and no wait is needed.
        QSignalSpy ended(session_->forms(), &Forms::allUnloaded);
        QCOMPARE(gdbusCall(u"org.mpris.MediaPlayer2.Raise"_s).exitCode, 0);
        QCOMPARE(gdbusCall(u"org.mpris.MediaPlayer2.Quit"_s).exitCode, 0);
        QVERIFY(ended.count() == 1 || ended.wait(10000));
    }
}

int main(int argc, char* argv[]) {
    return test::runWebEngineTest<TestMprisSession>(argc, argv);
}

#include "tst_mpris_session.moc"

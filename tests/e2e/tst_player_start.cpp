// Starts the real player against the reference server and checks what reached the server.

#include "common/urlcode.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Runs the player program as a child process on a throwaway program folder and judges it from
// outside, by the server's request log and the player's error output. Each test starts the server
// first, because install.ini is written from that server's settings, and fills the folder before
// the player starts. One test expects two exact requests, the other a refusal and an empty log.
constexpr char kToken[] = "0123456789abcdef0123456789";

// The browser writes escapes of unreserved characters as the characters themselves.
QString withUnreservedUnescaped(QString url) {
    // Upper case matters because replace() is case-sensitive: '~' is 0x7e, so "%7E" becomes "~"
    // while "%7e" would stay.
    for (const char c : {'-', '.', '_', '~'})
        url.replace(u'%' + QString::number(c, 16).toUpper(), QString(QLatin1Char(c)));
    return url;
}

bool hasStartRequest(const QStringList& lines) {
    for (const QString& line : lines) {
        // Only the method and path are matched, so a wrong query still ends the wait and then
        // shows up in the exact comparison.
        if (line.startsWith(u"GET\t/v2/index.php"_s))
            return true;
    }
    return false;
}

// Asks the player to end, and ends it when it does not within a while: clean-up, whatever
// the test found.
void endPlayer(QProcess& player) {
    if (player.state() == QProcess::NotRunning)
        return;
    player.terminate();
    if (!player.waitForFinished(10000)) {
        player.kill();
        player.waitForFinished();
    }
}

} // namespace

class TestPlayerStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startPageIsRequestedWithCountryAndHeader();
    void installFileOthersCanChangeStopsTheStart();
};

void TestPlayerStart::startPageIsRequestedWithCountryAndHeader() {
    test::TestProgramFolder folder;
    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN), folder.file(u"server.log"_s),
                                 QStringList{u"--country"_s, u"DE"_s} + test::benchStartPage());
    QVERIFY(server.isRunning());
    folder.write(u"install.ini"_s, server.installSettings());
    // hq, sync and the token come back in the expected start request, so a change here needs the
    // same change there.
    folder.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\nhq=1\r\nsync=on\r\n"
                                    "[client]\r\ntoken=" +
                                        QByteArray(kToken) + "\r\n");
    folder.addSkin(u"default"_s);

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LYRAVO_HOME"_s, folder.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, folder.file(u"home"_s));
    if (geteuid() == 0) // the web engine's sandbox refuses to run as root
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    player.setProcessEnvironment(env);
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(QStringLiteral(LYRAVO_PLAYER_BIN), {});
    // Declared after the player, server and folder, so it runs before they are destroyed, also
    // when a failed check returns early.
    const auto cleanUp = qScopeGuard([&player] { endPlayer(player); });
    QVERIFY(player.waitForStarted());

    // The start page is the second request expected, so once it is logged the country lookup must
    // be there too.
    QTRY_VERIFY_WITH_TIMEOUT(hasStartRequest(server.logLines()), 60000);
    QCOMPARE(player.state(), QProcess::Running);

    const QStringList lines = server.logLines();
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines[0], u"GET\t/country.php\t"_s);
    const QString skinId = withUnreservedUnescaped(URLEncode(folder.file(u"skins/default"_s)));
    // Tabs separate the log's fields: the last one is empty for the country lookup, and here ends
    // with the token.
    QCOMPARE(lines[1], u"GET\t/v2/index.php?country=DE&client=2.00&sync=on&hq=1&skinid=file://"_s +
                           skinId + u"\tLyravo Player 2.00 "_s + QLatin1StringView(kToken));
}

// The player says why on its error output and in a message box (which waits for a click
// that never comes here) and asks no server for anything.
void TestPlayerStart::installFileOthersCanChangeStopsTheStart() {
    test::TestProgramFolder folder;
    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN), folder.file(u"server.log"_s));
    QVERIFY(server.isRunning());
    folder.write(u"install.ini"_s, server.installSettings());
    // Owner 6, group 4 and others 6 give the mode 0646 looked for in the message below.
    QVERIFY(QFile::setPermissions(folder.file(u"install.ini"_s),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                      QFile::ReadOther | QFile::WriteOther));
    folder.addSkin(u"default"_s);

    QProcess player;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"LYRAVO_HOME"_s, folder.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, folder.file(u"home"_s));
    if (geteuid() == 0)
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    player.setProcessEnvironment(env);
    // The channels are not forwarded here, since the test has to read the error output itself.
    player.start(QStringLiteral(LYRAVO_PLAYER_BIN), {});
    const auto cleanUp = qScopeGuard([&player] { endPlayer(player); });
    QVERIFY(player.waitForStarted());

    QByteArray errors;
    // Each poll reads only new bytes, so they are appended; a message arriving in pieces is still
    // found.
    QTRY_VERIFY_WITH_TIMEOUT((errors += player.readAllStandardError()).contains("install.ini"),
                             60000);
    QVERIFY2(errors.contains("(mode 0646)"), errors.constData());
    // An absent request cannot be waited for, so a player that carried on gets two seconds to show
    // itself in the log.
    QTest::qWait(2000);
    QCOMPARE(server.logLines(), QStringList());
}

QTEST_GUILESS_MAIN(TestPlayerStart)
#include "tst_player_start.moc"

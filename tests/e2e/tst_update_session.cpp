// A staged program folder updated for real: the reference server offers the update, the
// updater downloads, checks and installs it and starts the real player, which must come up.

#include "installation/installation.h"
#include "installation/singleinstance.h"
#include "platform/curldownloads.h"
#include "platform/curlhttp.h"
#include "platform/localmailbox.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"
#include "tests/support/zipmaker.h"
#include "updater/Form1.h"
#include "updater/playerlauncher.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::ZipEntry;

namespace {

// A missing or unreadable file gives the same empty array as an empty one, so comparing the result
// with expected text also fails when the file is absent.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the missing parent folders and replaces the old content whole. A short write counts as
// failure, like a file that can't be opened.
bool writeAll(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Every file and folder with its content and executable bit: equal listings, equal folders.
QStringList listing(const QString& folder) {
    QStringList found;
    // Hidden entries are included so that a leftover such as .lyravo-update-backup makes two
    // listings differ.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        if (info.isDir()) {
            // The trailing slash records a folder by itself, so an empty one still counts.
            found.append(relative + u'/');
            continue;
        }
        const QByteArray content = readAll(info.filePath());
        found.append(relative + (info.isExecutable() ? u" x "_s : u" - "_s) +
                     QString::fromLatin1(
                         QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    }
    // QDirIterator promises no order. Without sorting, two equal folders could give different
    // lists.
    found.sort();
    return found;
}

void copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = QDir(from).relativeFilePath(info.filePath());
        // Leaves out the top-level updates folder of the source. The tests serve their archive
        // from a separate temporary folder instead.
        if (relative.startsWith(u"updates/"_s))
            continue;
        const QString target = to + u'/' + relative;
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy refuses to overwrite, so a file already at the target has to go first.
        QFile::remove(target);
        QFile::copy(info.filePath(), target);
    }
}

// Signs the archive with the build's demo key, its trusted comment claiming the version.
bool signWithDemoKey(const QString& archive, const QString& version) {
    // minisign writes the signature beside the archive as <archive>.minisig, the file the updater
    // later requests. It covers the archive's bytes as they are now, so a later change to the
    // archive breaks it. A program that can't be started makes waitForFinished return false, and
    // so does one that runs past 30 seconds.
    QProcess minisign;
    minisign.setStandardOutputFile(QProcess::nullDevice());
    minisign.start(QStringLiteral(LYRAVO_MINISIGN),
                   {u"-S"_s, u"-s"_s, QStringLiteral(LYRAVO_UPDATE_SECRET_KEY_FILE), u"-m"_s,
                    archive, u"-t"_s, u"version:"_s + version});
    return minisign.waitForFinished(30000) && minisign.exitCode() == 0;
}

// The real player, with every process it started remembered so the test can end them.
class RecordingLauncher final : public PlayerLauncher {
public:
    RecordingLauncher(const QString& folder, Mailbox& mailbox)
        : real_(folder, mailbox) {}
    // Ends the players even when a failed check leaves the test function early, since the launcher
    // is a local object there.
    ~RecordingLauncher() override {
        for (const qint64 id : std::as_const(started))
            ::kill(pid_t(id), SIGKILL);
    }
    std::optional<qint64> start() override {
        const std::optional<qint64> id = real_.start();
        // No id means that nothing was started, so the list holds successful starts only.
        if (id)
            started.append(*id);
        return id;
    }
    bool isRunning(qint64 id) override { return real_.isRunning(id); }
    // Keeps the latest answer, so that the test can ask after the update whether the player had
    // come up.
    bool isReady(qint64 id) override {
        ready = real_.isReady(id);
        return ready;
    }
    void end(qint64 id) override { real_.end(id); }

    // One entry per successful start, in order. A rollback shows as two: the new player, then the
    // old one again.
    QList<qint64> started;
    bool ready = false;

private:
    ProcessPlayerLauncher real_;
};

// What is wrong with the offered archive. Tampered is changed after signing, Older is signed as
// 1.90, and BrokenPlayer is signed correctly as 2.10 but its player is a script that exits with
// code 3. The first two must be refused before anything is installed, while the last fails only
// once it is started.
enum class Update { Good, Tampered, BrokenPlayer, Older };

} // namespace

class TestUpdateSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void update_data();
    void update();
    void secondUpdaterEndsAtOnce();
    void playerHandsOverToTheUpdater();

private:
    // The bare key text, written into each install.ini and handed directly to the updater window
    // in update().
    QString publicKey_;
};

void TestUpdateSession::initTestCase() {
    test::allowWebEngineAsRoot();
    // A minisign public key file has a comment on its first line and the key on its second, hence
    // value(1). A file with fewer lines yields an empty array, which the check below catches, and
    // a failure here keeps the tests from running.
    publicKey_ = QString::fromLatin1(
                     readAll(QStringLiteral(LYRAVO_UPDATE_PUBLIC_KEY_FILE)).split('\n').value(1))
                     .trimmed();
    QVERIFY(!publicKey_.isEmpty());
}

void TestUpdateSession::update_data() {
    QTest::addColumn<Update>("kind");
    QTest::newRow("installed, player started") << Update::Good;
    QTest::newRow("tampered archive refused") << Update::Tampered;
    // Correctly signed, but older than the installed 2.00: a replay of an earlier release.
    QTest::newRow("older signed archive refused") << Update::Older;
    QTest::newRow("new player fails, rolled back") << Update::BrokenPlayer;
}

// Runs the updater window inside the test process with real downloads and a real player, but with
// recorded dialogs. The order of the locals matters: they are destroyed in reverse, so the window
// goes first, then the launcher kills its players, then the server and the folders go.
void TestUpdateSession::update() {
    QFETCH(Update, kind);
    test::TestProgramFolder folder;
    const QString program = folder.path();
    copyFolder(QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR), program);
    // The server's files stay outside the program folder, which is compared whole.
    QTemporaryDir serverFiles;
    const QString updates = serverFiles.filePath(u"updates"_s);
    QDir().mkpath(updates);
    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN),
                                 serverFiles.filePath(u"server.log"_s),
                                 QStringList{u"--update-dir"_s, updates} + test::benchStartPage());
    QVERIFY(server.isRunning());
    // The server has to be up before this, as its settings go into install.ini.
    const QByteArray installIni =
        server.installSettings() + "[update]\r\npublic_key=" + publicKey_.toLatin1() + "\r\n";
    QVERIFY(writeAll(folder.file(u"install.ini"_s), installIni));
    QVERIFY(writeAll(folder.file(u"settings.lyv"_s), "[settings]\r\nskin=default\r\n"));
    // Taken after both settings files are written, because a refused or rolled-back update must
    // restore exactly this state.
    const QStringList before = listing(program);

    // The newer program folder: the same player, a changed install.ini and a new file.
    const QByteArray player = kind == Update::BrokenPlayer ? QByteArray("#!/bin/sh\nexit 3\n")
                                                           : readAll(folder.file(u"lyravo"_s));
    // The player needs mode 0755 to be startable after extraction. The new install.ini keeps the
    // old settings below a marker line, so the updated player still talks to this server and the
    // checks can tell the two versions apart.
    QByteArray zip = test::zipOf({{u"lyravo"_s, ZipEntry::File, player, 0755},
                                  {u"install.ini"_s, ZipEntry::File, "; 2.10\r\n" + installIni},
                                  {u"release-notes.txt"_s, ZipEntry::File, "Lyravo 2.10\r\n"}});
    QVERIFY(writeAll(updates + u"/upgrade.zip"_s, zip));
    QVERIFY(signWithDemoKey(updates + u"/upgrade.zip"_s,
                            kind == Update::Older ? u"1.90"_s : u"2.10"_s));
    // Flips one bit of the middle byte after signing, for example 0x41 to 0x61. The size stays the
    // same and the .minisig file is untouched, so only the signature check can tell that the
    // content changed.
    if (kind == Update::Tampered) {
        zip[zip.size() / 2] = char(zip[zip.size() / 2] ^ 0x20);
        QVERIFY(writeAll(updates + u"/upgrade.zip"_s, zip));
    }

    CurlDownloads downloads;
    test::FakeDialogs dialogs;
    LocalMailbox mailbox;
    RecordingLauncher launcher(program, mailbox);
    Installation installation(program);
    UpdaterServices services{downloads, dialogs, launcher, installation, publicKey_};
    Form1 window(services, server.base() + u"/v2/upgrade.zip"_s);
    // Connected before the window is shown, so an early finish can't be missed.
    QSignalSpy finished(&window, &Form1::finished);
    window.show();
    QVERIFY(finished.wait(120000));

    // These checks hold for all four kinds: the signature is fetched, the download cache ends
    // empty, and a player is started even when the update is refused.
    const QStringList requests = server.logLines();
    QVERIFY(std::any_of(requests.cbegin(), requests.cend(), [](const QString& line) {
        return line.startsWith(u"GET\t/v2/upgrade.zip.minisig\t"_s);
    }));
    QVERIFY(downloads.cacheEntries().isEmpty());
    QVERIFY(!launcher.started.isEmpty());
    if (kind == Update::Good) {
        QVERIFY(dialogs.messages.isEmpty());
        QVERIFY(launcher.ready);
        QCOMPARE(readAll(folder.file(u"release-notes.txt"_s)), "Lyravo 2.10\r\n");
        QVERIFY(readAll(folder.file(u"install.ini"_s)).startsWith("; 2.10\r\n"));
        QVERIFY(!QFile::exists(folder.file(u".lyravo-update-backup"_s)));
        QVERIFY(!QFile::exists(folder.file(u".lyravo-update-staging"_s)));
        return;
    }
    // The three failing kinds share one outcome: a single message and the old folder.
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(dialogs.messages[0].text.startsWith(u"Could not complete installation."_s));
    // A refused archive leads to one start, of the old player. The broken one leads to two: the
    // new player, which exits with 3, and the old one after the rollback.
    QCOMPARE(launcher.started.size(), kind == Update::BrokenPlayer ? 2 : 1);
    QCOMPARE(listing(program), before);
}

// A second updater, started while one holds the lock, ends at once and starts nothing.
void TestUpdateSession::secondUpdaterEndsAtOnce() {
    test::TestProgramFolder folder;
    copyFolder(QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR), folder.path());
    // Held by the test process until the function returns, so the second updater, a process of its
    // own, finds it taken.
    UpdaterInstanceLock first;
    QVERIFY(first.acquire());

    QProcess second;
    second.start(folder.file(u"lyravo-update"_s), {u"http://127.0.0.1:1/v2/upgrade.zip"_s});
    QVERIFY(second.waitForFinished(20000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    LocalMailbox mailbox;
    // A player started by the second updater could show up here. So could one left over from an
    // earlier test, which is why RecordingLauncher has to kill its own.
    QVERIFY(mailbox.partnerWindows().isEmpty());
}

// The whole chain with the real programs: the server forces an update, the player ends for
// it (exit code 0), lyravo-update installs it and starts the player again, which comes up.
void TestUpdateSession::playerHandsOverToTheUpdater() {
    test::TestProgramFolder folder;
    copyFolder(QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR), folder.path());
    QTemporaryDir serverFiles;
    const QString updates = serverFiles.filePath(u"updates"_s);
    QDir().mkpath(updates);
    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN),
                                 serverFiles.filePath(u"server.log"_s),
                                 {u"--update-dir"_s, updates, u"--force-version"_s, u"2.10"_s});
    QVERIFY(server.isRunning());
    const QByteArray installIni =
        server.installSettings() + "[update]\r\npublic_key=" + publicKey_.toLatin1() + "\r\n";
    QVERIFY(writeAll(folder.file(u"install.ini"_s), installIni));
    QVERIFY(writeAll(folder.file(u"settings.lyv"_s), "[settings]\r\nskin=default\r\n"));
    const QByteArray zip =
        test::zipOf({{u"lyravo"_s, ZipEntry::File, readAll(folder.file(u"lyravo"_s)), 0755},
                     {u"install.ini"_s, ZipEntry::File, "; 2.10\r\n" + installIni},
                     {u"release-notes.txt"_s, ZipEntry::File, "Lyravo 2.10\r\n"}});
    QVERIFY(writeAll(updates + u"/upgrade.zip"_s, zip));
    QVERIFY(signWithDemoKey(updates + u"/upgrade.zip"_s, u"2.10"_s));

    QProcess player;
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    player.start(folder.file(u"lyravo"_s), {});
    QVERIFY(player.waitForStarted());
    // Read while the process runs, because QProcess reports 0 once it has ended.
    const qint64 firstPlayer = player.processId();
    QVERIFY(player.waitForFinished(90000));
    // The exit code means something only after a normal exit, so that is checked first.
    QCOMPARE(player.exitStatus(), QProcess::NormalExit);
    QCOMPARE(player.exitCode(), 0);

    // Once the updater has the archive, the server stops forcing: the new player is "2.10".
    const auto requested = [&server](const QString& target) {
        const QStringList lines = server.logLines();
        return std::any_of(lines.cbegin(), lines.cend(), [&](const QString& line) {
            // The closing tab makes the match exact: a request for /v2/upgrade.zip.minisig doesn't
            // count as one for /v2/upgrade.zip.
            return line.startsWith(u"GET\t"_s + target + u'\t');
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(requested(u"/v2/upgrade.zip"_s), 30000);
    QCOMPARE(server.switchUpdates("force="), 200);
    CurlHttp http;
    // Confirms that the switch took effect. The new player is the same program file, so a version
    // still forced could send it into another update.
    QCOMPARE(http.get(server.base() + u"/v2/forceupdate.txt"_s)->status, 404);

    LocalMailbox mailbox;
    const auto readyPlayers = [&mailbox] {
        QList<qint64> ids;
        for (const PartnerWindow& window : mailbox.partnerWindows()) {
            // A player that has a window but isn't ready yet is passed over, so the wait below
            // ends only when one has really come up.
            if (window.ready)
                ids.append(window.processId);
        }
        return ids;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!readyPlayers().isEmpty(), 120000);
    // While the backup exists the updater isn't done, and a player killed now could be taken for a
    // failed start and rolled back.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(folder.file(u".lyravo-update-backup"_s)), 30000);
    const QList<qint64> running = readyPlayers();
    // These players were started by the updater, so no QProcess here ends them. They are killed
    // before the remaining checks, since a failing check returns at once and would leave them
    // running.
    for (const qint64 id : running)
        ::kill(pid_t(id), SIGKILL);
    // The ready player must be a new process, not the one that handed over.
    QVERIFY(!running.contains(firstPlayer));
    QCOMPARE(readAll(folder.file(u"release-notes.txt"_s)), "Lyravo 2.10\r\n");
    QVERIFY(readAll(folder.file(u"install.ini"_s)).startsWith("; 2.10\r\n"));
    QVERIFY(requested(u"/v2/upgrade.zip.minisig"_s));
}

QTEST_MAIN(TestUpdateSession)
#include "tst_update_session.moc"

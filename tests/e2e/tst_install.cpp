// The per-user install: scripts/install.sh into a temporary home whose name has blanks and
// non-ASCII letters, the launcher entry and icons it leaves, the installed player started
// through the link, a second install over the first, and scripts/uninstall.sh.

#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Runs the install and uninstall scripts against a throwaway home folder and checks what they
// leave on disk. Qt Test calls the slots in the order they are declared, and they share one home
// and one prefix. initTestCase makes the first install, the next slots inspect and start it, the
// second install runs over user files planted there, and the uninstall slot expects those same
// files, so it cannot run alone or earlier. Scripts go through runScript, which hands them the
// environment from userEnvironment. The limit below is in milliseconds.
constexpr int kScriptTimeout = 120000;

// The exit code stays -1 when a script timed out, crashed or could not be started, so a check for
// 0 or 1 cannot pass by accident.
struct ScriptRun {
    int exitCode = -1;
    QString output;
};

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with text that is not empty.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates missing parent folders and replaces old content. A failing QVERIFY returns from this
// helper only; the calling slot goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

} // namespace

class TestInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installsFolderLinkEntryAndIcons();
    void launcherEntryValidates();
    void linkStartsTheInstalledPlayer();
    void secondInstallKeepsTheUsersFiles();
    void uninstallKeepsTheUsersFilesUnlessAll();
    void foreignFolderIsRefused();

private:
    // A user's session in the temporary home: no variables of this test's own folders.
    QProcessEnvironment userEnvironment() const;
    ScriptRun runScript(const QString& script, const QStringList& arguments) const;
    QString dataHome() const { return home_ + u"/.local/share"_s; }

    // Removes its folder when destroyed, and with it the home, the prefix and whatever was
    // installed there.
    QTemporaryDir base_;
    QString home_;
    QString prefix_; // chosen with blanks and non-ASCII letters
};

void TestInstall::initTestCase() {
    QVERIFY(base_.isValid());
    home_ = base_.path() + u"/home of Zoë"_s;
    prefix_ = home_ + u"/Programme für mich/Lyravo Player"_s;
    QVERIFY(QDir().mkpath(home_));
    const ScriptRun run = runScript(u"install.sh"_s, {u"--prefix"_s, prefix_, u"--no-build"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
}

QProcessEnvironment TestInstall::userEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The XDG variables take precedence over the defaults below HOME. Left in place, they would
    // send files to the real user's folders, and dataHome(), which assumes .local/share, would
    // look in the wrong place.
    for (const QString& name : {u"LYRAVO_HOME"_s, u"XDG_DATA_HOME"_s, u"XDG_CONFIG_HOME"_s,
                                u"XDG_CACHE_HOME"_s, u"XDG_RUNTIME_DIR"_s})
        env.remove(name);
    env.insert(u"HOME"_s, home_);
    env.insert(u"LYRAVO_BUILD_DIR"_s, QStringLiteral(LYRAVO_BUILD_DIR));
    return env;
}

// Runs a script with bash to its end. Both output channels are merged, so a failed QVERIFY2 on the
// exit code shows the script's error messages as well.
ScriptRun TestInstall::runScript(const QString& script, const QStringList& arguments) const {
    QProcess process;
    process.setProcessEnvironment(userEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(u"bash"_s,
                  QStringList{QStringLiteral(LYRAVO_SOURCE_DIR) + u"/scripts/"_s + script} +
                      arguments);
    if (!process.waitForFinished(kScriptTimeout)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // QProcess::exitCode() means something only after a normal exit, so a crash is turned into -1.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

void TestInstall::installsFolderLinkEntryAndIcons() {
    QVERIFY(QFileInfo(prefix_ + u"/lyravo"_s).isExecutable());
    QVERIFY(QFileInfo::exists(prefix_ + u"/settings.lyv"_s));
    const QFileInfo link(home_ + u"/.local/bin/lyravo"_s);
    QVERIFY(link.isSymLink());
    QCOMPARE(link.symLinkTarget(), prefix_ + u"/lyravo"_s);

    const QString icons = dataHome() + u"/icons/hicolor/"_s;
    // Size 48, for example, is expected at 48x48/apps/lyravo.png. A missing or unreadable file
    // loads as a null image of size 0x0 and already fails the size check, before any pixel is
    // asked for.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString name = QString::number(size) + u'x' + QString::number(size);
        const QImage icon(icons + name + u"/apps/lyravo.png"_s);
        QCOMPARE(icon.size(), QSize(size, size));
        // An opaque or partly opaque centre pixel rules out an image that has the right size but
        // is entirely transparent.
        QVERIFY2(icon.pixelColor(size / 2, size / 2).alpha() > 0, qPrintable(name));
    }
    QVERIFY(QFileInfo::exists(icons + u"scalable/apps/lyravo.svg"_s));
}

void TestInstall::launcherEntryValidates() {
    const QString entry = dataHome() + u"/applications/lyravo.desktop"_s;
    const QByteArray text = readAll(entry);
    // The line breaks on both sides make each pattern match a whole line, so a key such as
    // GenericName or a longer value does not count.
    QVERIFY(text.contains("\nName=Lyravo Player\n"));
    QVERIFY(text.contains("\nIcon=lyravo\n"));
    QVERIFY(text.contains("\nCategories=AudioVideo;Audio;Player;\n"));
    QVERIFY(text.contains("\nStartupWMClass=lyravo\n"));
    // The path has blanks: quoted as one argument.
    QVERIFY2(text.contains(u"\nExec=\"%1/lyravo\"\n"_s.arg(prefix_).toUtf8()), text.constData());

    // QSKIP leaves the function, so the checks that need no tool come before it.
    if (QStandardPaths::findExecutable(u"desktop-file-validate"_s).isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(u"desktop-file-validate"_s, {entry});
    QVERIFY(validate.waitForFinished());
    // Demands no output at all: a mere warning fails the test even where the exit code is 0.
    QCOMPARE(QString::fromUtf8(validate.readAll()), QString());
    QCOMPARE(validate.exitCode(), 0);
}

// The installed player finds its program folder through the link: its first act, the
// registration of the lyravo: scheme, names the installed protocol handler.
void TestInstall::linkStartsTheInstalledPlayer() {
    QTemporaryDir runtime;
    // The XDG base directory specification wants the runtime folder open to its owner alone.
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment env = userEnvironment();
    env.insert(u"XDG_RUNTIME_DIR"_s, runtime.path());
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    if (geteuid() == 0) // the web engine's sandbox refuses to run as root
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    QProcess player;
    player.setProcessEnvironment(env);
    player.start(home_ + u"/.local/bin/lyravo"_s, {});
    QVERIFY(player.waitForStarted());
    // A failing check returns early, so the player is stopped by a guard. It is declared last and
    // therefore runs before the process object and the runtime folder are destroyed.
    const auto stop = qScopeGuard([&] {
        player.terminate();
        if (!player.waitForFinished(10000)) {
            player.kill();
            player.waitForFinished();
        }
    });
    const QString registration = dataHome() + u"/applications/lyravo-lprotocol.desktop"_s;
    QTRY_VERIFY_WITH_TIMEOUT(
        readAll(registration).contains(QByteArray(prefix_.toUtf8() + "/lprotocol")), 60000);
    // The registration file outlives its writer, so it alone would not show that the player kept
    // running.
    QCOMPARE(player.state(), QProcess::Running);
}

void TestInstall::secondInstallKeepsTheUsersFiles() {
    const QStringList userFiles = {u"settings.lyv"_s,
                                   u"My Lyravo Playlists/playlist.lyv"_s,
                                   u"My Lyravo Playlists/Party mix.lyravo"_s,
                                   u"channelfavs.lyv"_s,
                                   u"stationfavs.lyv"_s,
                                   u"skins/mine/settings.ini"_s};
    // Each file holds its own name, so a file that was swapped with another or replaced by a
    // default is noticed.
    for (const QString& file : userFiles)
        writeFile(prefix_ + u'/' + file, QByteArray("the user's own " + file.toUtf8() + "\r\n"));
    QFile::remove(prefix_ + u"/lyravo"_s); // the player itself is put back

    const ScriptRun run = runScript(u"install.sh"_s, {u"--prefix"_s, prefix_, u"--no-build"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    for (const QString& file : userFiles)
        QCOMPARE(readAll(prefix_ + u'/' + file),
                 QByteArray("the user's own " + file.toUtf8() + "\r\n"));
    QVERIFY(QFileInfo(prefix_ + u"/lyravo"_s).isExecutable());
}

void TestInstall::uninstallKeepsTheUsersFilesUnlessAll() {
    writeFile(prefix_ + u"/channelfavs.lyv"_s, "Mine\r\n");
    // No prefix is given here: the script has to find the install by itself.
    ScriptRun run = runScript(u"uninstall.sh"_s, {});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!QFileInfo::exists(prefix_ + u"/lyravo"_s));
    QVERIFY(!QFileInfo::exists(prefix_ + u"/install.ini"_s));
    QVERIFY(!QFileInfo::exists(prefix_ + u"/skins/default"_s));
    // Asks for the link itself, because exists() follows it and would report a dangling link as
    // gone.
    QVERIFY(!QFileInfo(home_ + u"/.local/bin/lyravo"_s).isSymLink());
    QVERIFY(!QFileInfo::exists(dataHome() + u"/applications/lyravo.desktop"_s));
    QVERIFY(!QFileInfo::exists(dataHome() + u"/icons/hicolor/48x48/apps/lyravo.png"_s));
    QCOMPARE(readAll(prefix_ + u"/channelfavs.lyv"_s), QByteArray("Mine\r\n"));
    QVERIFY(QFileInfo::exists(prefix_ + u"/settings.lyv"_s));
    // This file and the skin below were planted by secondInstallKeepsTheUsersFiles.
    QVERIFY(QFileInfo::exists(prefix_ + u"/My Lyravo Playlists/playlist.lyv"_s));
    QVERIFY(QFileInfo::exists(prefix_ + u"/skins/mine/settings.ini"_s));

    // What is left is no install: only --all removes it, after a new install.
    QVERIFY(runScript(u"uninstall.sh"_s, {u"--prefix"_s, prefix_, u"--all"_s}).exitCode != 0);
    QVERIFY(QFileInfo::exists(prefix_ + u"/settings.lyv"_s));
    // Installing over the leftover user files makes the folder an install again, which the next
    // call can then remove whole.
    run = runScript(u"install.sh"_s, {u"--prefix"_s, prefix_, u"--no-build"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    run = runScript(u"uninstall.sh"_s, {u"--all"_s});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY(!QFileInfo::exists(prefix_));
}

void TestInstall::foreignFolderIsRefused() {
    const QString folder = home_ + u"/Documents"_s;
    writeFile(folder + u"/letter.txt"_s, "dear");
    const ScriptRun run = runScript(u"install.sh"_s, {u"--prefix"_s, folder, u"--no-build"_s});
    // Exactly 1, the script's own refusal; a timeout or crash would give -1.
    QCOMPARE(run.exitCode, 1);
    // Hidden entries are listed too, so a dot file left by the refused install would show.
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList{u"letter.txt"_s});
    QVERIFY(runScript(u"uninstall.sh"_s, {u"--prefix"_s, folder, u"--all"_s}).exitCode != 0);
    QVERIFY(QFileInfo::exists(folder + u"/letter.txt"_s));
}

// No GUI application is needed: QImage works without one, and the player is a process of its own
// on the offscreen platform.
QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"

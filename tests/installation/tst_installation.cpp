/*
 * Installs update archives over a small made-up program folder and compares the whole folder
 * before and after as sorted text listings. A test builds the old installation, writes a zip
 * beside it (outside the folder, so the listing does not see it), runs install() and then commit()
 * or rollBack(). A refused archive must leave the listing as it was. The last test kills a child
 * process during install(), runs a clean-up and accepts only the complete old or the complete new
 * listing.
 */
#include "installation/installation.h"
#include "installation/recovery.h"
#include "tests/support/zipmaker.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::ZipEntry;

namespace {

// Everything below the folder: folders as "path/", files as "path mode=content", links as
// "path->target"; sorted. Equal listings are equal folders, byte for byte.
QStringList listing(const QString& folder) {
    QStringList found;
    // Hidden brings in names that start with a dot, such as a backup folder left behind, and
    // System brings in links whose target is missing. Without them such leftovers would go
    // unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = QDir(folder).relativeFilePath(info.filePath());
        // Links are tested first because isDir() follows them: a link to a folder would otherwise
        // be listed as a plain folder.
        if (info.isSymLink()) {
            found.append(relative + u"->" + info.symLinkTarget());
        } else if (info.isDir()) {
            found.append(relative + u'/');
        } else {
            QFile file(info.filePath());
            file.open(QIODevice::ReadOnly);
            // The owner's execute bit is part of the entry, so a player that lost it in an update
            // differs: "lyravo x=new player" against "lyravo -=new player".
            const bool executable = info.permissions() & QFile::ExeOwner;
            found.append(relative + (executable ? u" x="_s : u" -="_s) +
                         QString::fromUtf8(file.readAll()));
        }
    }
    // The iterator promises no order, so two equal folders could otherwise give different lists.
    found.sort();
    return found;
}

void write(const QString& path, const QByteArray& content, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// An installation as it was before the update.
void makeInstallation(const QString& folder, int extraFiles = 0) {
    // The update replaces lyravo and install.ini; settings.lyv and the default skin are not in it
    // and must survive.
    write(folder + u"/lyravo"_s, "old player", true);
    write(folder + u"/install.ini"_s, "old settings");
    write(folder + u"/settings.lyv"_s, "the user's");
    write(folder + u"/skins/default/back.bmp"_s, "old skin");
    // The number is padded to four digits, so 7 gives lib/part0007. updateEntries() builds the
    // same names, so with equal counts each part is replaced.
    for (int i = 0; i < extraFiles; ++i)
        write(folder + u"/lib/part%1"_s.arg(i, 4, 10, QChar(u'0')), "old part");
}

QList<ZipEntry> updateEntries(int extraFiles = 0) {
    QList<ZipEntry> entries{
        {u"lyravo"_s, ZipEntry::File, "new player", 0755},
        {u"install.ini"_s, ZipEntry::File, "new settings"},
        {u"release-notes.txt"_s, ZipEntry::File, "what is new"},
        {u"skins/blue/back.bmp"_s, ZipEntry::File, "blue skin"},
    };
    // Each part has its own content, so one installed under another's name shows in the listing.
    for (int i = 0; i < extraFiles; ++i)
        entries.append({u"lib/part%1"_s.arg(i, 4, 10, QChar(u'0')), ZipEntry::File,
                        "new part " + QByteArray::number(i)});
    return entries;
}

// Returns the path so that a call can stand where the zip's path is needed. The file is closed
// when the function returns, so the bytes are written out before anyone opens it.
QString writeZip(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

} // namespace

class TestInstallation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installsReplacingAndAdding();
    void rollBackRestoresTheFolder();
    // Qt Test calls this slot first and then runs the test once for each row it adds.
    void refusedArchiveChangesNothing_data();
    void refusedArchiveChangesNothing();
    void killedAnywhereLeavesOldOrNew();
};

void TestInstallation::installsReplacingAndAdding() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"program"_s);
    makeInstallation(folder);
    const QString zip = writeZip(dir.filePath(u"upgrade.zip"_s), test::zipOf(updateEntries()));
    Installation installation(folder);

    const Installation::Result result = installation.install(zip);
    QCOMPARE(result.outcome, Installation::Outcome::Installed);
    installation.commit();

    // The listing is taken after commit(), so a backup that was still in the folder would show up
    // here as an extra entry.
    QCOMPARE(listing(folder), (QStringList{
                                  u"install.ini -=new settings"_s,
                                  u"lyravo x=new player"_s,
                                  u"release-notes.txt -=what is new"_s,
                                  u"settings.lyv -=the user's"_s,
                                  u"skins/"_s,
                                  u"skins/blue/"_s,
                                  u"skins/blue/back.bmp -=blue skin"_s,
                                  u"skins/default/"_s,
                                  u"skins/default/back.bmp -=old skin"_s,
                              }));
}

void TestInstallation::rollBackRestoresTheFolder() {
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"program"_s);
    makeInstallation(folder);
    const QStringList before = listing(folder);
    const QString zip = writeZip(dir.filePath(u"upgrade.zip"_s), test::zipOf(updateEntries()));
    Installation installation(folder);
    QCOMPARE(installation.install(zip).outcome, Installation::Outcome::Installed);

    // Nothing was committed, so the old files can still be put back. The added files and the new
    // folder skins/blue must go too, or the listings differ.
    installation.rollBack();

    QCOMPARE(listing(folder), before);
}

void TestInstallation::refusedArchiveChangesNothing_data() {
    QTest::addColumn<QByteArray>("archive");
    const QByteArray good = test::zipOf(updateEntries());
    QTest::newRow("not a zip") << QByteArray("<html>Not found</html>");
    QTest::newRow("empty file") << QByteArray();
    // A zip keeps its directory at the end, so the first half has lost it.
    QTest::newRow("truncated") << good.left(good.size() / 2);
    // The good lyravo entry comes first, here and in the next rows: an installer that unpacked
    // entries as it met them would have replaced the player before reaching the bad one. From the
    // program folder this path leads to outside.txt one level above it.
    QTest::newRow("parent step") << test::zipOf(
        {{u"lyravo"_s, ZipEntry::File, "new"},
         {u"skins/../../outside.txt"_s, ZipEntry::File, "x"}});
    QTest::newRow("absolute path")
        << test::zipOf({{u"lyravo"_s, ZipEntry::File, "new"},
                        {u"/tmp/lyravo-update-abs.txt"_s, ZipEntry::File, "x"}});
    QTest::newRow("symbolic link") << test::zipOf(
        {{u"lyravo"_s, ZipEntry::File, "new"}, {u"skins/link"_s, ZipEntry::Symlink, "/etc"}});
    // 2 MiB of content against the limit of 1 MiB that the test sets.
    QTest::newRow("unpacks too large")
        << test::zipOf({{u"lyravo"_s, ZipEntry::File, "new"},
                        {u"huge.bin"_s, ZipEntry::File, QByteArray(2 * 1024 * 1024, '\0')}});
    // The installed folder has skins as a folder and lyravo as a file; this row and the next turn
    // each into the other kind.
    QTest::newRow("file where a folder is")
        << test::zipOf({{u"lyravo"_s, ZipEntry::File, "new"}, {u"skins"_s, ZipEntry::File, "x"}});
    QTest::newRow("folder where a file is") << test::zipOf(
        {{u"lyravo/"_s, ZipEntry::Folder, {}}, {u"lyravo/x"_s, ZipEntry::File, "x"}});
    QTest::newRow("into the backup") << test::zipOf(
        {{u"lyravo"_s, ZipEntry::File, "new"},
         {u".lyravo-update-backup/installed-files"_s, ZipEntry::File, "F lyravo\r\n"}});
    QTest::newRow("no files") << test::zipOf({{u"empty/"_s, ZipEntry::Folder, {}}});
}

void TestInstallation::refusedArchiveChangesNothing() {
    QFETCH(QByteArray, archive);
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"program"_s);
    makeInstallation(folder);
    const QStringList before = listing(folder);
    const QString zip = writeZip(dir.filePath(u"upgrade.zip"_s), archive);
    // A small limit stands for the real one: the same rule, without writing a gigabyte.
    Installation installation(folder, 1024 * 1024);

    const Installation::Result result = installation.install(zip);

    QCOMPARE(result.outcome, Installation::Outcome::Refused);
    QVERIFY(!result.message.isEmpty());
    QCOMPARE(listing(folder), before);
    // The listing covers only the program folder, so the two targets outside it are looked for
    // separately.
    QVERIFY(!QFile::exists(u"/tmp/lyravo-update-abs.txt"_s));
    QVERIFY(!QFile::exists(dir.filePath(u"outside.txt"_s)));
}

// A real process killed at many moments of its installation; the next run's clean-up must
// leave the old or the new installation whole, never a mix.
void TestInstallation::killedAnywhereLeavesOldOrNew() {
    // The extra files make the installation long enough for the kills to land at different steps
    // of it.
    constexpr int kFiles = 300;
    QTemporaryDir dir;
    const QString zip =
        writeZip(dir.filePath(u"upgrade.zip"_s), test::zipOf(updateEntries(kFiles)));
    const QString reference = dir.filePath(u"reference"_s);
    makeInstallation(reference, kFiles);
    const QStringList oldListing = listing(reference);
    // The new listing comes from an undisturbed installation. commit() is called on a second
    // object, so it cannot rely on anything the first one held in memory.
    Installation(reference).install(zip);
    Installation(reference).commit();
    const QStringList newListing = listing(reference);

    QElapsedTimer clock;
    const QString timed = dir.filePath(u"timed"_s);
    makeInstallation(timed, kFiles);
    clock.start();
    Installation(timed).install(zip);
    // At least 1000 microseconds, so that the delays still differ from round to round when the
    // installation is very quick.
    const qint64 installMicroseconds = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);

    int sawOld = 0;
    int sawNew = 0;
    // The delay before the kill grows evenly from zero to just under twice the measured time: for
    // an installation of 30 ms, round 0 waits 0 ms, round 1 waits 2 ms and round 29 waits 58 ms.
    constexpr int kRounds = 30;
    for (int round = 0; round < kRounds; ++round) {
        const QString folder = dir.filePath(u"round%1"_s.arg(round));
        makeInstallation(folder, kFiles);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            Installation(folder).install(zip);
            // _exit() skips destructors, so the child does not remove the temporary folder it
            // shares with the parent, and it never goes on into the parent's loop.
            _exit(0);
        }
        // The spread covers the start of the child too.
        usleep(static_cast<useconds_t>(2 * installMicroseconds * round / kRounds));
        // A child that has already finished stays a zombie until waitpid(), so the signal cannot
        // reach another process. Waiting also ensures that the child has stopped writing before
        // the clean-up starts.
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);

        // The next updater, or the player started before any updater runs again.
        if (round % 2)
            Installation(folder).cleanUpInterrupted();
        else
            recoverInterruptedUpdate(folder);

        const QStringList after = listing(folder);
        QVERIFY2(after == oldListing || after == newListing, qPrintable(folder));
        (after == oldListing ? sawOld : sawNew)++;
    }
    // The counts are only reported: how many kills fall on either side depends on the machine's
    // speed.
    qInfo("killed %d times: %d old, %d new", kRounds, sawOld, sawNew);
}

QTEST_GUILESS_MAIN(TestInstallation)
#include "tst_installation.moc"

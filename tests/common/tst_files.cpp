/*
 * Runs the file helpers on real files: each test that touches the disk makes its own
 * TestProgramFolder, prepares files in it, calls the helper and then looks at what lies on the
 * disk. The tables hold one case a row, and the slot without "_data" runs once for each row.
 * Writes are judged by three things: the content, what happened to links and permissions, and
 * whether a part file stayed behind.
 */
#include "common/files.h"
#include "tests/support/testenvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <limits>

#include <sys/types.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

class TestFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void testsPaths_data();
    void testsPaths();
    void takesFileName_data();
    void takesFileName();
    void replacesFilesWhole();
    void failedWriteLeavesNothing();
    void replacesThroughLinksKeepingPermissions();
    void clearsInterruptedWrites_data();
    void clearsInterruptedWrites();
    void readsWindows1252Text();
    void listsFolderFiles();
};

void TestFiles::testsPaths_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isDir");

    QTest::newRow("file") << u"a.txt"_s << true << false;
    QTest::newRow("folder") << u"sub"_s << false << true;
    QTest::newRow("folder with trailing slash") << u"sub/"_s << false << true;
    QTest::newRow("missing") << u"none"_s << false << false;
    // The path runs through a regular file as if it were a folder; that lookup fails and has to
    // count as absent for both questions.
    QTest::newRow("below a file") << u"a.txt/x"_s << false << false;
}

void TestFiles::testsPaths() {
    QFETCH(QString, relative);
    QFETCH(bool, isFile);
    QFETCH(bool, isDir);
    test::TestProgramFolder folder;
    folder.write(u"a.txt"_s, "x");
    QDir(folder.path()).mkdir(u"sub"_s);
    QCOMPARE(FileExists(folder.file(relative)), isFile);
    QCOMPARE(DirExists(folder.file(relative)), isDir);
    // To QDir an empty path means the working folder, which does exist, so the empty string needs
    // an answer of its own.
    QVERIFY(!FileExists(QString()));
    QVERIFY(!DirExists(QString()));
}

void TestFiles::takesFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");

    QTest::newRow("path") << u"/home/ann/a.mp3"_s << u"a.mp3"_s;
    QTest::newRow("no separator") << u"a.mp3"_s << u"a.mp3"_s;
    // Nothing follows the last slash, so the name is empty and not "ann".
    QTest::newRow("trailing separator") << u"/home/ann/"_s << QString();
    QTest::newRow("backslash is part of the name") << u"/m/a\\b.mp3"_s << u"a\\b.mp3"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TestFiles::takesFileName() {
    QFETCH(QString, path);
    QFETCH(QString, name);
    QCOMPARE(FileName(path), name);
}

void TestFiles::replacesFilesWhole() {
    test::TestProgramFolder folder;
    const QString path = folder.file(u"f.txt"_s);
    // The old content is longer than the new: writing "new" over it without cutting the file would
    // leave 997 bytes of "o" behind.
    folder.write(u"f.txt"_s, QByteArray(1000, 'o'));
    QVERIFY(writeFileAtomically(path, "new"));
    QCOMPARE(readFile(path).value_or(QByteArray()), QByteArray("new"));
    // Part files begin with a dot, so without QDir::Hidden one left behind would go unnoticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"f.txt"_s});
}

void TestFiles::failedWriteLeavesNothing() {
    test::TestProgramFolder folder;
    // The parent folder does not exist: the write has to report failure and must not create the
    // folder on the way.
    QVERIFY(!writeTextFile(folder.file(u"missing/f.txt"_s), u"x"));
    QVERIFY(!DirExists(folder.file(u"missing"_s)));
    QVERIFY(!readFile(folder.file(u"missing/f.txt"_s)).has_value());
}

// A settings file kept private, or linked from elsewhere, stays so after the player saves it.
void TestFiles::replacesThroughLinksKeepingPermissions() {
    test::TestProgramFolder folder;
    folder.write(u"real/f.txt"_s, "old");
    const QString real = folder.file(u"real/f.txt"_s);
    QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
    const QString link = folder.file(u"f.txt"_s);
    QVERIFY(QFile::link(real, link));

    // A plain rename onto this path would put a regular file in place of the link and leave the
    // old text in the real one; the next two checks catch both.
    QVERIFY(writeFileAtomically(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(real).value_or(QByteArray()), QByteArray("new"));
    // Owner, group and others; the "user" bits repeat the owner's for the file's owner.
    QCOMPARE(QFile::permissions(real) & QFileDevice::Permissions(0x7077),
             QFile::ReadOwner | QFile::WriteOwner);
    // The part file may lie beside the link's target, so that folder is searched for leftovers
    // too.
    QCOMPARE(QDir(folder.file(u"real"_s)).entryList(QDir::Files | QDir::Hidden),
             QStringList{u"f.txt"_s});
}

// Part files are named for the process that writes them: those of ended processes go, by a
// sweep of the folder or by the next write of the same file; those of a running one stay.
void TestFiles::clearsInterruptedWrites_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("goneBySweep");
    QTest::addColumn<bool>("goneByWrite");

    // The largest pid_t gives a number no process can have, so the writer counts as ended whatever
    // runs on the machine.
    const QString ended = QString::number(std::numeric_limits<pid_t>::max()); // above pid_max
    const QString running = QString::number(QCoreApplication::applicationPid());
    QTest::newRow("ended writer") << u".f.txt.lyravo-%1-0"_s.arg(ended) << true << true;
    QTest::newRow("running writer") << u".f.txt.lyravo-%1-3"_s.arg(running) << false << false;
    QTest::newRow("another file, ended writer")
        << u".g.txt.lyravo-%1-0"_s.arg(ended) << true << false;
    // The marker occurs twice and the last one counts: the part belongs to a file named
    // "f.lyravo-1-2". Taking the first would find process 1, which is running, and keep the part.
    QTest::newRow("name with the marker, ended writer")
        << u".f.lyravo-1-2.lyravo-%1-0"_s.arg(ended) << true << false;
    // Without a number no writer can be looked up, so the file is left alone.
    QTest::newRow("no process number") << u".f.txt.lyravo-x-0"_s << false << false;
    QTest::newRow("not hidden") << u"f.txt.lyravo-%1-0"_s.arg(ended) << false << false;
}

void TestFiles::clearsInterruptedWrites() {
    QFETCH(QString, name);
    QFETCH(bool, goneBySweep);
    QFETCH(bool, goneByWrite);
    test::TestProgramFolder folder;
    folder.write(name, "half");

    // The write is checked before the sweep, since the sweep would also remove what the write
    // should have removed and hide the difference.
    QVERIFY(writeFileAtomically(folder.file(u"f.txt"_s), "whole"));
    QCOMPARE(!FileExists(folder.file(name)), goneByWrite);
    removeInterruptedWrites(folder.path());
    QCOMPARE(!FileExists(folder.file(name)), goneBySweep || goneByWrite);
    QCOMPARE(readFile(folder.file(u"f.txt"_s)).value_or(QByteArray()), QByteArray("whole"));
}

void TestFiles::readsWindows1252Text() {
    test::TestProgramFolder folder;
    // The byte E9 followed by a blank is not valid UTF-8, so the text is read as Windows-1252,
    // where 84 and 93 are the quotation marks. The next file holds valid UTF-8, whose C3 A9 must
    // become one letter and not two.
    folder.write(u"old.txt"_s, "Caf\xE9 \x84quoted\x93");
    QCOMPARE(readTextFile(folder.file(u"old.txt"_s)).value_or(QString()), u"Café „quoted“"_s);
    folder.write(u"new.txt"_s, "Caf\xC3\xA9");
    QCOMPARE(readTextFile(folder.file(u"new.txt"_s)).value_or(QString()), u"Café"_s);
}

// Name order without regard to case; folders and hidden files are left out.
void TestFiles::listsFolderFiles() {
    test::TestProgramFolder folder;
    for (const QString& name :
         {u"b.exe"_s, u"A.lyv"_s, u"c.txt"_s, u".hidden.lyv"_s, u"sub/x.lyv"_s})
        folder.write(u"list/"_s + name, "x");
    QCOMPARE(listFolderFiles(folder.file(u"list"_s)),
             (QStringList{u"A.lyv"_s, u"b.exe"_s, u"c.txt"_s}));
    // A missing folder gives an empty list, the same answer as a folder without files.
    QVERIFY(listFolderFiles(folder.file(u"missing"_s)).isEmpty());
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"

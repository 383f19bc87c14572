/*
 * Builds small zip archives in memory, unpacks them with LibarchiveZip into temporary folders and
 * compares what lies on disk afterwards with what was there before. The rule behind nearly all
 * cases is all or nothing: an empty message means that everything was extracted, any other message
 * that the destination is as it was. The tables give the archives and the expected message parts,
 * while the test bodies prepare the folders and list them afterwards. One test kills a child
 * process at spread-out moments to check the same rule for an extraction that never gets to
 * finish.
 */
#include "platform/libarchivezip.h"
#include "tests/support/testenvironment.h"
#include "tests/support/zipmaker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <QElapsedTimer>

#include <archive.h>
#include <archive_entry.h>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

using test::ZipEntry;
using test::zipOf;

// Text that deflate cannot shrink much, so its compressed data fills most of the archive.
QByteArray noise(int size) {
    QByteArray bytes;
    // The fixed start value makes the bytes the same in each run, so the damaged and cut archives
    // below always break at the same place.
    quint32 state = 12345;
    for (int i = 0; i < size; ++i) {
        // The unsigned arithmetic wraps at 32 bits by design. The letter comes from the upper
        // bits, as the low bits of such a generator repeat after a short while. With 26 letters a
        // byte carries about 4.7 bits, so 20000 bytes shrink to some 11750 at best.
        state = state * 1103515245u + 12345u;
        bytes.append(static_cast<char>('a' + (state >> 16) % 26));
    }
    return bytes;
}

// Makes the archive's bytes; given the folder that holds the destination, so that an
// entry can aim at an absolute path next to it.
using ArchiveMaker = std::function<QByteArray(const QString& root)>;

// "blue/pictures" and "loose/without/folder" have no folder entries of their own, so the
// extraction must make missing parents. "old/replace.txt" meets a file that the test puts there
// first.
const QList<ZipEntry> kGoodSkin = {
    {u"blue/"_s, ZipEntry::Folder, {}},
    {u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n"},
    {u"blue/pictures/play.bmp"_s, ZipEntry::File, "BM play"},
    {u"loose/without/folder/entry.txt"_s, ZipEntry::File, "loose"},
    {u"old/replace.txt"_s, ZipEntry::File, "new"},
};

} // namespace

// Lets the table's column and QFETCH carry the type. The macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(ArchiveMaker)

class TestLibarchiveZip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void extractsOnlyBelowTheFolder_data();
    void extractsOnlyBelowTheFolder();
    void makesAMissingFolder();
    void ownerKeepsUseOfWhatIsExtracted_data();
    void ownerKeepsUseOfWhatIsExtracted();
    void missingArchiveGivesMessage();
    void killedExtractionLeavesNoHalfFolder();
    void keepsToTheLimits_data();
    void keepsToTheLimits();
};

void TestLibarchiveZip::extractsOnlyBelowTheFolder_data() {
    QTest::addColumn<ArchiveMaker>("makeArchive");
    // Empty: the extraction succeeds; otherwise a part of the message it must give.
    QTest::addColumn<QString>("messagePart");
    // What the destination holds afterwards; it held "old/replace.txt=old" before.
    QTest::addColumn<QStringList>("expected");

    const QStringList untouched{u"old/replace.txt=old"_s};
    const auto archiveOf = [](const QList<ZipEntry>& entries) {
        // Captures the entries by value, since the archive is made only in the test, after the
        // table function has returned.
        return ArchiveMaker([entries](const QString&) { return zipOf(entries); });
    };
    const auto withGoodSkin = [](QList<ZipEntry> attack) {
        // The bad entries come after a whole good skin. An extraction that wrote as it read would
        // leave the skin's files behind, and the "untouched" listing would not match.
        return ArchiveMaker([attack](const QString& root) {
            QList<ZipEntry> entries = kGoodSkin;
            for (ZipEntry entry : attack) {
                // Only the running test knows its temporary folder, so the table holds a mark that
                // is replaced when the archive is made.
                entry.name.replace(u"@ROOT@"_s, root);
                entries.append(entry);
            }
            return zipOf(entries);
        });
    };

    QTest::newRow("files and folders, existing file replaced")
        << archiveOf(kGoodSkin) << QString()
        << QStringList{u"blue/pictures/play.bmp=BM play"_s, u"blue/settings.ini=[skin]\r\n"_s,
                       u"loose/without/folder/entry.txt=loose"_s, u"old/replace.txt=new"_s};
    // A real zip without entries is a success that changes nothing; the "empty file" row, with no
    // bytes at all, is not a zip.
    QTest::newRow("empty archive") << archiveOf({}) << QString() << untouched;
    QTest::newRow("../ entry") << withGoodSkin({{u"../outside.txt"_s, ZipEntry::File, "x"}})
                               << u"\"../outside.txt\" would lie outside"_s << untouched;
    // "blue/.." leads back to the destination and the second ".." one step above it, so looking at
    // the start of the name alone would not find this one.
    QTest::newRow(".. step inside a path")
        << withGoodSkin({{u"blue/../../outside.txt"_s, ZipEntry::File, "x"}})
        << u"\"blue/../../outside.txt\" would lie outside"_s << untouched;
    // The message contains the temporary folder's path, which differs in each run, so only its end
    // is compared.
    QTest::newRow("absolute path") << withGoodSkin({{u"@ROOT@/outside.txt"_s, ZipEntry::File, "x"}})
                                   << u"outside.txt\" would lie outside"_s << untouched;
    // From "skins/blue" the target "../.." is the folder above the destination, and the second
    // entry would then be written there through the link. The message names the link, so the
    // refusal does not wait for the file behind it.
    QTest::newRow("link out, then a file through it")
        << withGoodSkin({{u"blue/link"_s, ZipEntry::Symlink, "../.."},
                         {u"blue/link/outside.txt"_s, ZipEntry::File, "x"}})
        << u"\"blue/link\" is a link"_s << untouched;
    QTest::newRow("link to an absolute path")
        << withGoodSkin({{u"blue/passwd"_s, ZipEntry::Symlink, "/etc/passwd"}})
        << u"\"blue/passwd\" is a link"_s << untouched;
    // The destination has a folder "old" with a file in it, which an entry for a plain file may
    // not push away. The system's reason follows the colon and is left out of the comparison.
    QTest::newRow("folder in the way of a file")
        << archiveOf({{u"old"_s, ZipEntry::File, "x"}}) << u"\"old\" could not be written: "_s
        << untouched;
    QTest::newRow("not a zip") << ArchiveMaker([](const QString&) {
        return QByteArray("<html>404 Not Found</html>");
    }) << u"\"archive.zip\" is not a zip archive."_s
                               << untouched;
    QTest::newRow("empty file") << ArchiveMaker([](const QString&) { return QByteArray(); })
                                << u"\"archive.zip\" is not a zip archive."_s << untouched;
    QTest::newRow("damaged data") << ArchiveMaker([](const QString&) {
        QByteArray zip = zipOf({{u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n"},
                                {u"blue/big.txt"_s, ZipEntry::File, noise(20000)}});
        // big.txt fills most of the archive, so its middle lies in that file's data. XOR with a
        // value other than zero changes each of the 16 bytes. settings.ini before it is intact and
        // still must not appear.
        for (qsizetype i = zip.size() / 2; i < zip.size() / 2 + 16; ++i)
            zip[i] = static_cast<char>(zip[i] ^ 0x5A);
        return zip;
    }) << u"\"archive.zip\" is damaged"_s
                                  << untouched;
    QTest::newRow("cut short") << ArchiveMaker([](const QString&) {
        // At 10000 bytes the cut falls inside big.txt, and the zip's directory, which stands at
        // the end, is gone as well. The start still looks like a zip, hence "damaged" and not "not
        // a zip archive".
        return zipOf({{u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n"},
                      {u"blue/big.txt"_s, ZipEntry::File, noise(20000)}})
            .first(10000);
    }) << u"\"archive.zip\" is damaged"_s
                               << untouched;
}

void TestLibarchiveZip::extractsOnlyBelowTheFolder() {
    QFETCH(ArchiveMaker, makeArchive);
    QFETCH(QString, messagePart);
    QFETCH(QStringList, expected);

    QTemporaryDir root;
    const QString destination = root.filePath(u"skins"_s);
    const QString archivePath = root.filePath(u"archive.zip"_s);
    QVERIFY(QDir().mkpath(destination + u"/old"));
    // The file that makes "untouched" a real check: it must keep "old" on failure and hold "new"
    // after the good skin.
    QFile old(destination + u"/old/replace.txt");
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    QFile archiveFile(archivePath);
    QVERIFY(archiveFile.open(QIODevice::WriteOnly));
    archiveFile.write(makeArchive(root.path()));
    archiveFile.close();
    // The working folder belongs to the whole process, so an extraction that changed it would
    // disturb all other relative paths.
    const QString workingFolder = QDir::currentPath();

    const QString message = LibarchiveZip().extractZip(archivePath, destination, {});

    if (messagePart.isEmpty())
        QCOMPARE(message, QString());
    else
        QVERIFY2(message.contains(messagePart), qPrintable(message));
    QCOMPARE(lyravo::test::folderListing(destination), expected);
    // Nothing beside the destination but the archive itself.
    QStringList outside =
        lyravo::test::folderListing(root.path()).filter(QRegularExpression(u"^(?!skins/)"_s));
    // The filter above drops what lies under "skins/". Any file that got out of the destination
    // would be a second line here.
    QCOMPARE(outside.size(), 1);
    QVERIFY(outside.first().startsWith(u"archive.zip="_s));
    QCOMPARE(QDir::currentPath(), workingFolder);
}

void TestLibarchiveZip::makesAMissingFolder() {
    QTemporaryDir root;
    const QString archivePath = root.filePath(u"blue.zip"_s);
    QFile archiveFile(archivePath);
    QVERIFY(archiveFile.open(QIODevice::WriteOnly));
    archiveFile.write(zipOf({{u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n"}}));
    archiveFile.close();

    // Both "new" and "new/skins" are missing and have to be made by the call.
    QCOMPARE(LibarchiveZip().extractZip(archivePath, root.filePath(u"new/skins"_s), {}), QString());
    QCOMPARE(lyravo::test::folderListing(root.filePath(u"new/skins"_s)),
             QStringList{u"blue/settings.ini=[skin]\r\n"_s});
}

void TestLibarchiveZip::ownerKeepsUseOfWhatIsExtracted_data() {
    QTest::addColumn<bool>("installed"); // the skin's folder is there before
    // Two cases, since a new folder can be put in place as a whole, while a folder that is already
    // there has to take in the new files.
    QTest::newRow("new skin") << false;
    QTest::newRow("into the installed skin") << true;
}

// Modes that shut the owner out (a folder that cannot be listed, a file that cannot be read)
// would leave a folder that can be neither moved into place nor cleared away.
void TestLibarchiveZip::ownerKeepsUseOfWhatIsExtracted() {
    QFETCH(bool, installed);
    QTemporaryDir root;
    const QString skins = root.filePath(u"skins"_s);
    if (installed)
        QVERIFY(QDir().mkpath(skins + u"/blue"_s));
    const QString archivePath = root.filePath(u"blue.zip"_s);
    QFile archiveFile(archivePath);
    QVERIFY(archiveFile.open(QIODevice::WriteOnly));
    // The modes are octal: 0100 lets the owner enter the folder but not list it, and 0200 lets the
    // owner write the file but not read it.
    archiveFile.write(zipOf({{u"blue/"_s, ZipEntry::Folder, {}, 0100},
                             {u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n", 0200}}));
    archiveFile.close();

    QCOMPARE(LibarchiveZip().extractZip(archivePath, skins, {}), QString());
    const QFileInfo folder(skins + u"/blue"_s);
    const QFileInfo file(skins + u"/blue/settings.ini"_s);
    const auto folderUse = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto fileUse = QFile::ReadOwner | QFile::WriteOwner;
    // Masked, so that only the owner's bits are checked and the rights of group and others are
    // left open.
    QCOMPARE(folder.permissions() & folderUse, folderUse);
    QCOMPARE(file.permissions() & fileUse, fileUse);
    QCOMPARE(lyravo::test::folderListing(skins), QStringList{u"blue/settings.ini=[skin]\r\n"_s});
}

void TestLibarchiveZip::missingArchiveGivesMessage() {
    QTemporaryDir root;
    const QString message =
        LibarchiveZip().extractZip(root.filePath(u"gone.zip"_s), root.filePath(u"skins"_s), {});
    // The message gives the file name without its folder, and the destination is not made for an
    // archive that cannot be opened.
    QCOMPARE(message, u"\"gone.zip\" could not be opened."_s);
    QVERIFY(!QFileInfo::exists(root.filePath(u"skins"_s)));
}

// A program killed at any moment of an extraction leaves the new skin folder either missing or
// whole; the next extraction clears what the killed one left and installs the skin.
void TestLibarchiveZip::killedExtractionLeavesNoHalfFolder() {
    QTemporaryDir root;
    const QString archivePath = root.filePath(u"blue.zip"_s);
    QList<ZipEntry> entries{{u"blue/"_s, ZipEntry::Folder, {}},
                            {u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n"}};
    // 300 pictures of 16 KiB make the run long enough for a kill to land in the middle of it. The
    // numbers are padded to three digits: picture000 to picture299.
    for (int i = 0; i < 300; ++i)
        entries.append(
            {u"blue/picture%1.bmp"_s.arg(i, 3, 10, QChar(u'0')), ZipEntry::File, noise(16 * 1024)});
    QFile archiveFile(archivePath);
    QVERIFY(archiveFile.open(QIODevice::WriteOnly));
    archiveFile.write(zipOf(entries));
    archiveFile.close();

    // A first run into a folder of its own gives both the time to spread the kills over and the
    // listing that a whole skin must match.
    const QString complete = root.filePath(u"complete"_s);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(LibarchiveZip().extractZip(archivePath, complete, {}), QString());
    const qint64 wholeRunUs = clock.nsecsElapsed() / 1000;
    const QStringList whole = lyravo::test::folderListing(complete);
    // 300 pictures and settings.ini; the folder entry does not count, as the listing holds files
    // only.
    QCOMPARE(whole.size(), 301);

    const QString skins = root.filePath(u"skins"_s);
    // Leaves out names that begin with ".lyravo-extract-", the working folders a killed run may
    // leave beside the skin.
    const auto visible = [&skins] {
        return lyravo::test::folderListing(skins).filter(
            QRegularExpression(u"^(?!\\.lyravo-extract-)"_s));
    };
    // The delay is the measured time multiplied by kill / 12: the first child is killed at once,
    // number 6 halfway, number 12 after a full run's time and number 15 after 1.25 times that.
    constexpr int kKills = 16;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        // The child must leave through _exit: a return or a normal exit would go on with the test
        // program in a second process and flush its copy of the buffered output.
        if (child == 0) {
            LibarchiveZip().extractZip(archivePath, skins, {});
            ::_exit(0);
        }
        // Spread over the whole run and a little beyond it.
        const qint64 delayUs = wholeRunUs * kill / (kKills - 4);
        ::usleep(useconds_t(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        // Collects the child, so it is certainly gone before the folder is looked at. Until then
        // even a finished child keeps its process number, so the kill cannot hit another process.
        QCOMPARE(::waitpid(child, &status, 0), child);
        const QStringList seen = visible();
        QVERIFY2(seen.isEmpty() || seen == whole,
                 qPrintable(u"killed after %1 us: %2 of %3 files"_s.arg(delayUs)
                                .arg(seen.size())
                                .arg(whole.size())));
        // Puts the next round back to a missing skin but keeps the working folders, so leftovers
        // of several kills can pile up for the last extraction.
        QDir(skins + u"/blue"_s).removeRecursively();
    }

    QCOMPARE(LibarchiveZip().extractZip(archivePath, skins, {}), QString());
    // Compared without the filter this time: the working folders left by the killed runs must be
    // gone too.
    QCOMPARE(lyravo::test::folderListing(skins), whole);
}

void TestLibarchiveZip::keepsToTheLimits_data() {
    QTest::addColumn<QList<ZipEntry>>("entries");
    // Empty: the extraction succeeds; otherwise a part of the message it must give.
    QTest::addColumn<QString>("messagePart");

    // Already uses up part of both limits: 2 of the 5 entries and, with the 8 bytes of
    // settings.ini, 8 of the 10000 bytes.
    const QList<ZipEntry> skin{{u"blue/"_s, ZipEntry::Folder, {}},
                               {u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n"}};
    const auto skinWith = [&skin](const ZipEntry& entry) { return skin + QList{entry}; };
    const QString outside = u"would lie outside the folder \"blue\"."_s;

    QTest::newRow("skin in its own folder") << skin << QString();
    QTest::newRow("file in a sub-folder")
        << skinWith({u"blue/pictures/play.bmp"_s, ZipEntry::File, "BM"}) << QString();
    // The entry is "blue" and not "blue/", so its type has to tell that it is the folder itself;
    // the same name as a plain file is refused further down.
    QTest::newRow("folder entry without a trailing slash")
        << QList<ZipEntry>{{u"blue"_s, ZipEntry::Folder, {}},
                           {u"blue/settings.ini"_s, ZipEntry::File, "[skin]\r\n"}}
        << QString();
    QTest::newRow("another skin's language script")
        << skinWith({u"default/language.ini"_s, ZipEntry::File, "alert(1)"})
        << u"\"default/language.ini\" "_s + outside;
    QTest::newRow("loose file beside the folder")
        << skinWith({u"readme.txt"_s, ZipEntry::File, "x"}) << u"\"readme.txt\" "_s + outside;
    // A bare test for names starting with "blue" would let this one in; the slash after the
    // folder's name has to be part of the comparison.
    QTest::newRow("folder whose name begins alike")
        << skinWith({u"blueberry/settings.ini"_s, ZipEntry::File, "x"})
        << u"\"blueberry/settings.ini\" "_s + outside;
    // Case counts here, because on a case-sensitive file system "Blue" is another folder.
    QTest::newRow("folder of the name in capitals")
        << skinWith({u"Blue/settings.ini"_s, ZipEntry::File, "x"})
        << u"\"Blue/settings.ini\" "_s + outside;
    QTest::newRow("dot step before the folder")
        << skinWith({u"./default/language.ini"_s, ZipEntry::File, "x"})
        << u"\"./default/language.ini\" "_s + outside;
    QTest::newRow("the folder's name as a file")
        << QList<ZipEntry>{{u"blue"_s, ZipEntry::File, "x"}} << u"\"blue\" "_s + outside;
    // 10000 - 8 bytes and the 8 of settings.ini make exactly 10000, which is allowed; the next row
    // has one byte more. The zeros compress to very little, so only the unpacked size can reach
    // the limit.
    QTest::newRow("unpacked size at the limit")
        << skinWith({u"blue/big.bmp"_s, ZipEntry::File, QByteArray(10000 - 8, '\0')}) << QString();
    QTest::newRow("unpacked size over the limit")
        << skinWith({u"blue/big.bmp"_s, ZipEntry::File, QByteArray(10000 - 7, '\0')})
        << u"\"blue.zip\" was not extracted: it unpacks to more than it may."_s;
    // The folder entry, settings.ini and three more make 5. The same name three times counts three
    // times, so the limit is on entries and not on resulting files; four of them make 6 and are
    // refused.
    QTest::newRow("entries at the limit")
        << skin + QList<ZipEntry>(3, {u"blue/same.txt"_s, ZipEntry::File, "x"}) << QString();
    QTest::newRow("more entries than allowed")
        << skin + QList<ZipEntry>(4, {u"blue/same.txt"_s, ZipEntry::File, "x"})
        << u"\"blue.zip\" was not extracted: it holds more entries than it may."_s;
}

// A skin archive may write into the folder of its own skin, up to a size and a number of
// entries; one entry past any of that refuses the archive before anything is written, so
// another skin's files stay as they were.
void TestLibarchiveZip::keepsToTheLimits() {
    QFETCH(QList<ZipEntry>, entries);
    QFETCH(QString, messagePart);
    QTemporaryDir root;
    const QString skins = root.filePath(u"skins"_s);
    // Stands for another installed skin, whose script must come through every row unchanged.
    QVERIFY(QDir().mkpath(skins + u"/default"));
    QFile script(skins + u"/default/language.ini");
    QVERIFY(script.open(QIODevice::WriteOnly) && script.write("old") == 3);
    script.close();
    const QStringList before = lyravo::test::folderListing(skins);
    const QString archivePath = root.filePath(u"blue.zip"_s);
    QFile archiveFile(archivePath);
    QVERIFY(archiveFile.open(QIODevice::WriteOnly));
    archiveFile.write(zipOf(entries));
    archiveFile.close();

    const QString message = LibarchiveZip().extractZip(
        archivePath, skins, {.onlyFolder = u"blue"_s, .largestUnpacked = 10000, .mostEntries = 5});

    if (messagePart.isEmpty()) {
        QCOMPARE(message, QString());
        QVERIFY(QFileInfo(skins + u"/blue/settings.ini").isFile());
        // What is left after dropping "blue/" must equal the listing from before, so a successful
        // extraction added nothing outside its own folder.
        const QStringList added =
            lyravo::test::folderListing(skins).filter(QRegularExpression(u"^(?!blue/)"_s));
        QCOMPARE(added, before);
    } else {
        QVERIFY2(message.contains(messagePart), qPrintable(message));
        QCOMPARE(lyravo::test::folderListing(skins), before);
        // The check alone, with the same limits, must give the very message of the extraction, so
        // a caller can learn the verdict without unpacking.
        QCOMPARE(
            checkZipArchive(archivePath,
                            {.onlyFolder = u"blue"_s, .largestUnpacked = 10000, .mostEntries = 5}),
            message);
    }
}

QTEST_GUILESS_MAIN(TestLibarchiveZip)
#include "tst_libarchivezip.moc"

// The skin installation with the real download and extraction against the reference
// server: a skin archive zipped by the server installs and reloads, the server's malicious
// archives (one escaping the skins folder, one reaching into another skin's folder, one that
// unpacks to more than a skin may) write nothing at all, and a missing archive is reported.

#include "common/urlcode.h"
#include "platform/curldownloads.h"
#include "platform/libarchivezip.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Where the malicious archive aims its absolute entry.
const QString kEvilAbsolutePath = u"/tmp/lyravo-evil-absolute.txt"_s;

QStringList cachedFiles() {
    return QDir(qEnvironmentVariable("XDG_CACHE_HOME") + u"/lyravo/downloads")
        .entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A started player whose downloads and extraction are the real ones; everything else is
// faked, its browser included, so no web engine runs.
struct Player {
    Player() {
        folder.addSkin(u"default"_s);
        folder.write(u"My Lyravo Playlists/.keep"_s, QByteArray());
        forms.splash().load();
    }
    frmMain& main() { return forms.main(); }
    test::FakeBrowser& browser() { return fakes.browser(); }

    test::TestProgramFolder folder;
    test::FakePlatform fakes;
    CurlDownloads downloads;
    LibarchiveZip archive;
    Platform services{fakes.http,     fakes.sound,      fakes.dialogs,
                      fakes.shell,    fakes.processes,  fakes.services().createBrowser,
                      downloads,      archive,          fakes.mailbox,
                      fakes.registry, fakes.screenSaver};
    Forms forms{services};
};

} // namespace

class TestSkinInstallServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void installsTheServersSkin();
    void maliciousArchiveWritesNothing_data();
    void maliciousArchiveWritesNothing();
    void missingArchiveIsReported();

private:
    std::unique_ptr<test::ReferenceServer> server_;
    QTemporaryDir log_;
};

void TestSkinInstallServer::initTestCase() {
    server_ = std::make_unique<test::ReferenceServer>(
        QStringLiteral(LYRAVO_SERVER_BIN), log_.filePath(u"server.log"_s), test::benchStartPage());
    QVERIFY(server_->isRunning());
}

void TestSkinInstallServer::installsTheServersSkin() {
    // A skin of the server's own program folder, the folder its program lies in.
    const QString serverSkins = QFileInfo(QStringLiteral(LYRAVO_SERVER_BIN)).path() + u"/skins";
    QVERIFY(QDir().mkpath(serverSkins));
    QTemporaryDir source(serverSkins + u"/e2eskin-XXXXXX");
    QVERIFY(source.isValid());
    const QString name = QFileInfo(source.path()).fileName();
    const QByteArray picture("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01", 14);
    for (const auto& [file, content] :
         {std::pair{u"settings.ini"_s, QByteArray("[skin]\r\nname=e2e\r\n")},
          std::pair{u"frametopleft.jpg"_s, picture},
          std::pair{u"extra/notes.txt"_s, QByteArray("kept in a sub-folder")}}) {
        QDir().mkpath(QFileInfo(source.filePath(file)).path());
        QFile out(source.filePath(file));
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    Player player;
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(server_->base() + u"/skins/" + name + u".zip");

    QCOMPARE(player.fakes.dialogs.messages.size(), 0);
    QCOMPARE(test::folderListing(player.folder.file(u"skins/"_s + name)),
             test::folderListing(source.path()));
    QCOMPARE(player.main().playerskin, name);
    QCOMPARE(player.browser().navigations.size(), navigations + 1);
    QVERIFY(player.browser().navigations.last().url.endsWith(
        u"&skinid=file://"_s + URLEncode(player.folder.file(u"skins/"_s + name))));
    QCOMPARE(cachedFiles(), QStringList());
}

void TestSkinInstallServer::maliciousArchiveWritesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("entries outside the skins folder") << u"evil"_s << u"was not extracted"_s;
    QTest::newRow("another skin's language script")
        << u"intruder"_s
        << u"its entry \"default/language.ini\" would lie outside the folder \"intruder\"."_s;
    QTest::newRow("unpacks to more than a skin may")
        << u"bomb"_s << u"was not extracted: it unpacks to more than it may."_s;
}

// Refused like a damaged archive: the extractor's message, then the validity test sends the
// player back to the default skin, whose own files are as they were.
void TestSkinInstallServer::maliciousArchiveWritesNothing() {
    QFETCH(QString, name);
    QFETCH(QString, messagePart);
    QFile::remove(kEvilAbsolutePath);
    Player player;
    player.folder.write(u"skins/default/language.ini"_s, "document.title = 'default';\r\n");
    player.main().playerskin = u"default"_s;
    const QStringList before = test::folderListing(player.folder.path());
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(server_->base() + u"/skins/"_s + name + u".zip"_s);

    QCOMPARE(player.fakes.dialogs.messages.size(), 1);
    const test::MessageShown& shown = player.fakes.dialogs.messages.first();
    QVERIFY2(shown.text.contains(messagePart), qPrintable(shown.text));
    QCOMPARE(shown.icon, MessageIcon::None);
    QCOMPARE(shown.title, u"Lyravo Player"_s);
    // Nothing at all was written, inside the skins folder or out of it.
    QCOMPARE(test::folderListing(player.folder.path()), before);
    QVERIFY(!QFileInfo::exists(kEvilAbsolutePath));
    QVERIFY(!QFileInfo::exists(player.folder.file(u"skins/"_s + name)));
    QCOMPARE(player.main().playerskin, u"default"_s);
    QCOMPARE(player.browser().navigations.size(), navigations + 1);
    QCOMPARE(cachedFiles(), QStringList());
}

void TestSkinInstallServer::missingArchiveIsReported() {
    Player player;
    player.main().playerskin = u"default"_s;
    const QString skinId = player.main().navigatestring;
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(server_->base() + u"/skins/nothere.zip"_s);

    QCOMPARE(player.fakes.dialogs.messages.size(), 1);
    const test::MessageShown& shown = player.fakes.dialogs.messages.first();
    QCOMPARE(shown.text, u"Could not complete installation."_s);
    QCOMPARE(shown.icon, MessageIcon::Critical);
    QCOMPARE(shown.title, u"Error"_s);
    QCOMPARE(player.main().playerskin, u"default"_s);
    QCOMPARE(player.main().navigatestring, skinId);
    QCOMPARE(player.browser().navigations.size(), navigations);
    QCOMPARE(cachedFiles(), QStringList());
}

QTEST_MAIN(TestSkinInstallServer)
#include "tst_skininstall_server.moc"

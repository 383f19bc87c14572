// The skin installation against fake downloads and a fake extractor: what it asks of them,
// what it tells the user, and which skin the reload carries.

#include "common/urlcode.h"
#include "player/chrome/skininstall.h"
#include "tests/support/playerfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// The name in this address is blue. Tests answer it with cached files of various names, because
// the installation takes the skin's name from the cached file.
const QString kArchiveUrl = u"http://127.0.0.1:8470/skins/blue.zip"_s;
const QString kFailed = u"Could not complete installation."_s;

// XDG_CACHE_HOME must be set when the tests run, since with an empty value the path would begin at
// the root of the disk.
QString cacheFolder() {
    return qEnvironmentVariable("XDG_CACHE_HOME") + u"/lyravo/downloads";
}

// A player showing the installed skin "green", before any installation.
struct Installer {
    // GREEN is not what encoding the folder of the skin green would give, so a rewritten
    // navigatestring is noticed even if the skin stays the same. The cache folder has to exist
    // before cache() can write into it.
    Installer() {
        player.folder.addSkin(u"green"_s);
        player.main().playerskin = u"green"_s;
        player.main().navigatestring = u"GREEN"_s;
        QDir().mkpath(cacheFolder());
    }
    // The fake download answers the URL with this cached file, which is written.
    QString cache(const QString& name, const QString& url = kArchiveUrl) {
        const QString path = cacheFolder() + u'/' + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("PK");
        // An address that gets no entry here has no download, which is how a failing download is
        // tested.
        player.platform.downloads.answers.insert(url, path);
        return path;
    }
    // Expects the state before ImportSkin plus a single error message. The argument is the number
    // of navigations counted before the call, because the start has navigated already. A failed
    // comparison returns from this function and not from the calling test, which is recorded as
    // failed all the same.
    void checkNothingChanged(int navigations) {
        QCOMPARE(player.main().playerskin, u"green"_s);
        QCOMPARE(player.main().navigatestring, u"GREEN"_s);
        QCOMPARE(player.browser().navigations.size(), navigations);
        QCOMPARE(player.platform.dialogs.messages.size(), 1);
        const test::MessageShown& shown = player.platform.dialogs.messages.first();
        QCOMPARE(shown.text, kFailed);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
        QCOMPARE(shown.icon, MessageIcon::Critical);
        QCOMPARE(shown.title, u"Error"_s);
    }

    test::StartedPlayer player;
};

} // namespace

// Follows ImportSkin through its steps: download into the cache, take the skin's name from the
// cached file, extract into the skins folder, delete the download, then choose a skin and reload.
// The tests vary one step or let it fail and check how far the others went.
class TestSkinInstall : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void installsAndReloads_data();
    void installsAndReloads();
    void nameThatIsNoSkinFails_data();
    void nameThatIsNoSkinFails();
    void installsOnlyASkinNotInstalled_data();
    void installsOnlyASkinNotInstalled();
    void failedDownloadChangesNothing();
    void downloadThatCannotBeRemovedFails();
};

void TestSkinInstall::installsAndReloads_data() {
    QTest::addColumn<QString>("cached");           // the download's file name in the cache
    QTest::addColumn<QString>("extractorMessage"); // empty: the extraction succeeds
    QTest::addColumn<QString>("skinFolderMade");   // the skin folder there is afterwards
    QTest::addColumn<QString>("expectedSkin");
    QTest::addColumn<QString>("onlyFolder"); // the one folder the archive may write into

    // The extension and the counter in square brackets are taken off, so blue[1].zip gives blue.
    QTest::newRow("archive installs its skin")
        << u"blue[1].zip"_s << QString() << u"blue"_s << u"blue"_s << u"blue"_s;
    QTest::newRow("counter of two digits")
        << u"blue[12].zip"_s << QString() << u"blue"_s << u"blue"_s << u"blue"_s;
    // Only the last extension goes: my.skin[1].zip gives my.skin, not my.
    QTest::newRow("full stop in the skin name")
        << u"my.skin[1].zip"_s << QString() << u"my.skin"_s << u"my.skin"_s << u"my.skin"_s;
    QTest::newRow("no counter") << u"blue.zip"_s << QString() << u"blue"_s << u"blue"_s
                                << u"blue"_s;
    // The archive may write into blue, but red is what appears. With no usable skin named blue,
    // the reload takes default and not red.
    QTest::newRow("archive without the folder of its name")
        << u"blue[1].zip"_s << QString() << u"red"_s << u"default"_s << u"blue"_s;
    // A failed extraction does not stop the reload. The message is shown, and default is used
    // because blue is not there.
    QTest::newRow("extraction error falls back to default")
        << u"blue[1].zip"_s << u"\"blue[1].zip\" is damaged"_s << QString() << u"default"_s
        << u"blue"_s;
    // After an error the choice depends on whether the folder is a usable skin, not on whether the
    // extraction succeeded.
    QTest::newRow("extraction error with a usable skin left")
        << u"blue[1].zip"_s << u"\"blue[1].zip\" is damaged"_s << u"blue"_s << u"blue"_s
        << u"blue"_s;
}

void TestSkinInstall::installsAndReloads() {
    QFETCH(QString, cached);
    QFETCH(QString, extractorMessage);
    QFETCH(QString, skinFolderMade);
    QFETCH(QString, expectedSkin);
    QFETCH(QString, onlyFolder);
    Installer installer;
    test::StartedPlayer& player = installer.player;
    const QString download = installer.cache(cached);
    player.platform.archive.message = extractorMessage;
    // The skin is added from within the extraction, so that it appears at the moment a real
    // archive would bring it. The lambda refers to locals of this test, which outlive the call of
    // ImportSkin.
    if (!skinFolderMade.isEmpty())
        player.platform.archive.whileExtracting = [&] { player.folder.addSkin(skinFolderMade); };
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(kArchiveUrl);

    QCOMPARE(player.platform.downloads.requests, QStringList{kArchiveUrl});
    QCOMPARE(player.platform.downloads.limitsAsked, QList{kSkinArchiveDownload});
    QCOMPARE(player.platform.archive.extractions.size(), 1);
    const test::Extraction& extraction = player.platform.archive.extractions.first();
    QCOMPARE(extraction.archivePath, download);
    QCOMPARE(extraction.folder, player.folder.file(u"skins"_s));
    QCOMPARE(extraction.limits.onlyFolder, onlyFolder);
    // Both limits must be real bounds, below the largest number the type holds. Their exact values
    // are left open, so they can change without touching this test.
    QVERIFY(extraction.limits.largestUnpacked < std::numeric_limits<qint64>::max());
    QVERIFY(extraction.limits.mostEntries < std::numeric_limits<qint64>::max());
    // This holds for the rows with an extraction error too.
    QVERIFY2(!QFile::exists(download), "the download is deleted");
    // The extractor's own text reaches the user unchanged, in a plain message without the critical
    // icon that goes with kFailed.
    if (extractorMessage.isEmpty()) {
        QCOMPARE(player.platform.dialogs.messages.size(), 0);
    } else {
        QCOMPARE(player.platform.dialogs.messages.size(), 1);
        const test::MessageShown& shown = player.platform.dialogs.messages.first();
        QCOMPARE(shown.text, extractorMessage);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.title, u"Lyravo Player"_s);
    }
    QCOMPARE(player.main().playerskin, expectedSkin);
    const QString skinId = URLEncode(player.folder.file(u"skins/"_s + expectedSkin));
    QCOMPARE(player.main().navigatestring, skinId);
    QCOMPARE(player.browser().navigations.size(), navigations + 1);
    const test::Navigation& reload = player.browser().navigations.last();
    QVERIFY2(reload.url.endsWith(u"&skinid=file://"_s + skinId), qPrintable(reload.url));
    // The address and headers equal what the two functions give afterwards, so the new skin has to
    // be set before the reload is built.
    QCOMPARE(reload.url, player.main().startUrl());
    QCOMPARE(reload.headers, player.main().startHeader());
}

void TestSkinInstall::nameThatIsNoSkinFails_data() {
    QTest::addColumn<QString>("cached");
    // A name without an extension is refused, even though it has a counter that could be taken
    // off.
    QTest::newRow("no extension") << u"blue[1]"_s;
    // Nothing is left once the extension and the counter are gone, and an empty name would mean
    // the skins folder itself.
    QTest::newRow("only the counter") << u"[1].zip"_s;
    QTest::newRow("hidden name") << u".zip"_s;
    QTest::newRow("dot-dot") << u"..[1].zip"_s;
    QTest::newRow("dot") << u".[1].zip"_s;
}

// The skins folder's parent holds a skin too, so that a name leading there would pass.
void TestSkinInstall::nameThatIsNoSkinFails() {
    QFETCH(QString, cached);
    Installer installer;
    test::StartedPlayer& player = installer.player;
    // With these two files a check for settings.ini alone would accept the bad names: a single dot
    // and the empty name lead to skins, two dots to the program folder.
    player.folder.write(u"settings.ini"_s, "[skin]\r\n");
    player.folder.write(u"skins/settings.ini"_s, "[skin]\r\n");
    const QString download = installer.cache(cached);
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(kArchiveUrl);

    // The name is judged after the download but before the extraction, and the downloaded file is
    // deleted even so.
    QCOMPARE(player.platform.archive.extractions.size(), 0);
    installer.checkNothingChanged(navigations);
    QVERIFY(!QFileInfo::exists(download));
}

void TestSkinInstall::installsOnlyASkinNotInstalled_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("cached"); // as the cache names the address's file
    QTest::addColumn<bool>("extracted");

    const QString server = u"http://127.0.0.1:8470/skins/"_s;
    // %61 is the letter a, so the address reads def%61ult while the cached file is named default.
    QTest::newRow("encoded name of the default skin")
        << server + u"def%61ult.zip"_s << u"default[1].zip"_s << false;
    // Cut at its last full stop, the address gives green.zip#a, which is not installed, while the
    // cached file gives green, which is.
    QTest::newRow("installed skin, full stop after a fragment mark")
        << server + u"green.zip#a.b"_s << u"green[1].zip"_s << false;
    // The two names differ here as well, but no skin named blue sky exists, so the extraction goes
    // ahead.
    QTest::newRow("encoded name of a new skin")
        << server + u"blue%20sky.zip"_s << u"blue sky[1].zip"_s << true;
}

// The address named a skin that is not installed; the archive, named otherwise by the
// cache, must not write into one that is.
void TestSkinInstall::installsOnlyASkinNotInstalled() {
    QFETCH(QString, url);
    QFETCH(QString, cached);
    QFETCH(bool, extracted);
    Installer installer;
    test::StartedPlayer& player = installer.player;
    const QString download = installer.cache(cached, url);
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(url);

    QCOMPARE(player.platform.archive.extractions.size(), extracted ? 1 : 0);
    QVERIFY(!QFileInfo::exists(download));
    // The row that extracts goes on to the reload, so only the refused ones are held to an
    // unchanged state.
    if (!extracted)
        installer.checkNothingChanged(navigations);
}

void TestSkinInstall::failedDownloadChangesNothing() {
    // cache() is not called, so the fake download has no answer for the address.
    Installer installer;
    test::StartedPlayer& player = installer.player;
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(kArchiveUrl);

    QCOMPARE(player.platform.downloads.requests, QStringList{kArchiveUrl});
    QCOMPARE(player.platform.archive.extractions.size(), 0);
    installer.checkNothingChanged(navigations);
}

// The extraction has run by then; its files stay, but the skin and the page do not change.
void TestSkinInstall::downloadThatCannotBeRemovedFails() {
    Installer installer;
    test::StartedPlayer& player = installer.player;
    const QString download = installer.cache(u"blue[1].zip"_s);
    // A folder with something in it takes the place of the file. It exists under the same path,
    // but removing it as a file fails, whatever rights the user running the test has.
    QFile::remove(download);
    QVERIFY(QDir().mkpath(download + u"/inside"));
    // With blue usable, the failure can come only from the removal. The skin is installed
    // beforehand and the extraction still runs: here the address and the cached file give the same
    // name, unlike in the refused rows above.
    player.folder.addSkin(u"blue"_s);
    const int navigations = player.browser().navigations.size();

    player.main().ImportSkin(kArchiveUrl);

    QCOMPARE(player.platform.archive.extractions.size(), 1);
    installer.checkNothingChanged(navigations);
}

QTEST_MAIN(TestSkinInstall)
#include "tst_skininstall.moc"

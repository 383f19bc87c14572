/*
 * Checks the two bridge commands that change the skin: openskin, which asks for a folder, and
 * setskin, which takes an archive address as its argument. The command tests start a LoadedPlayer,
 * queue answers in the fake dialogs, run the command, and then read the messages shown, the skin
 * name in frmMain and the address given to the fake browser. A change of skin shows as a new name
 * and a navigation carrying the encoded folder; a refusal leaves the name alone and navigates
 * nowhere. Answers have to be queued before the command runs, because the dialogs open while it is
 * running.
 */
#include "common/urlcode.h"
#include "player/bridge/commandchannel.h"
#include "player/bridge/skincommands.h"
#include "player/mainwindow/frmMain.h"
#include "tests/support/playerfixture.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

struct LoadedPlayer {
    // The start itself navigates, so the list is emptied once the page has loaded. Later entries
    // then come from the commands under test.
    LoadedPlayer() {
        player.completePage();
        player.browser().navigations.clear();
    }
    frmMain& main() { return player.main(); }
    void command(QStringView word, const QString& argument = {}) {
        findCommand(word)->run(main(), argument);
    }
    test::FakeDialogs& dialogs() { return player.platform.dialogs; }
    // The texts in the order shown. Buttons and other details are read from dialogs().messages.
    QStringList messages() const {
        QStringList texts;
        for (const test::MessageShown& shown : player.platform.dialogs.messages)
            texts.append(shown.text);
        return texts;
    }
    // The skin folder handed to the page by the last navigation.
    QString navigatedSkin() {
        const QList<test::Navigation>& navigations = player.platform.browser().navigations;
        if (navigations.isEmpty())
            return {};
        const QString& url = navigations.last().url;
        // The marker is 15 characters long, and everything after it is taken, which works because
        // skinid is the last parameter of the address. The marker must be present: with indexOf at
        // -1 the cut would start at 14.
        return url.mid(url.indexOf(u"&skinid=file://") + 15);
    }

    test::StartedPlayer player;
};

} // namespace

class TestSkinCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void skinNameFromTheArchive_data();
    void skinNameFromTheArchive();
    void openskinRefuses_data();
    void openskinRefuses();
    void openskinReloadsWithThePickedFolder();
    void openskinAcceptsAnySkinsFolder();
    void setskinUsesTheInstalledSkin();
    void setskinOffersTheDownload_data();
    void setskinOffersTheDownload();
};

void TestSkinCommands::skinNameFromTheArchive_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("name");

    QTest::newRow("archive") << u"http://host/skins/Blue.zip"_s << u"Blue"_s;
    QTest::newRow("two full stops") << u"http://host/my.skin.zip"_s << u"my.skin"_s;
    // Without a full stop there is no place to cut, and the name is empty rather than blue.
    QTest::newRow("no full stop") << u"http://host/skins/blue"_s << QString();
    QTest::newRow("full stop in the host only") << u"http://host.example/blue"_s << u"host"_s;
    QTest::newRow("no slash") << u"blue.zip"_s << u"blue"_s;
    // Cutting off .zip leaves two dots, a name that leads to the parent of the skins folder.
    QTest::newRow("dots") << u"http://host/...zip"_s << u".."_s;
}

void TestSkinCommands::skinNameFromTheArchive() {
    QFETCH(QString, url);
    QTEST(skinNameFromArchiveUrl(url), "name");
}

void TestSkinCommands::openskinRefuses_data() {
    QTest::addColumn<QString>("folder"); // below the program folder
    QTest::addColumn<QString>("message");

    // The expected text is only a beginning here, because the message goes on with the path of the
    // program folder, which is added in the test.
    QTest::newRow("outside a skins folder")
        << u"themes/blue"_s << u"Folder must be in Lyravo skins directory. ("_s;
    QTest::newRow("no marker file") << u"skins/empty"_s << u"Invalid skin."_s;
    // The skins folder passes the check of its place but is no skin itself, so it gets the second
    // message.
    QTest::newRow("the skins folder itself") << u"skins"_s << u"Invalid skin."_s;
}

void TestSkinCommands::openskinRefuses() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    LoadedPlayer loaded;
    // Creates the folder with a picture in it but no settings.ini, so it exists and still does not
    // count as a skin.
    loaded.player.folder.write(folder + u"/frametopleft.jpg", "x");
    loaded.player.folder.addSkin(u"default"_s);
    loaded.dialogs().textAnswers = {loaded.player.folder.file(folder)};
    const QString skinBefore = loaded.main().playerskin;
    loaded.command(u"openskin");
    QCOMPARE(loaded.dialogs().folderTitles, QStringList{u"Select a Skin Directory..."_s});
    QCOMPARE(loaded.dialogs().messages.size(), 1);
    QVERIFY2(loaded.messages().first().startsWith(message), qPrintable(loaded.messages().first()));
    if (message.startsWith(u"Folder"))
        QCOMPARE(loaded.messages().first(), message + loaded.player.folder.path() + u"/skins/)"_s);
    QCOMPARE(loaded.main().playerskin, skinBefore);
    QVERIFY(loaded.player.browser().navigations.isEmpty());
}

void TestSkinCommands::openskinReloadsWithThePickedFolder() {
    LoadedPlayer loaded;
    // The blank in the name shows the difference between the two values: playerskin keeps the
    // plain name, while navigatestring holds the encoded path.
    loaded.player.folder.addSkin(u"Blue Sky"_s);
    loaded.dialogs().textAnswers = {loaded.player.folder.file(u"skins/Blue Sky"_s)};
    loaded.command(u"openskin");
    QCOMPARE(loaded.main().playerskin, u"Blue Sky"_s);
    const QString encoded = URLEncode(loaded.player.folder.file(u"skins/Blue Sky"_s));
    QCOMPARE(loaded.main().navigatestring, encoded);
    QCOMPARE(loaded.navigatedSkin(), encoded);
    QVERIFY(loaded.player.browser().navigations.last().headers.startsWith(
        u"User-agent: Lyravo Player 2.00 "_s));

    // Cancelled: nothing happens.
    loaded.command(u"openskin");
    // No further answer was queued for the second dialog. The one navigation is that of the first
    // command.
    QCOMPARE(loaded.player.browser().navigations.size(), 1);
    QVERIFY(loaded.dialogs().messages.isEmpty());
}

// A skins folder elsewhere on the disk is accepted: the page gets that folder, while the
// frame keeps loading from the program's own skin of the same name.
void TestSkinCommands::openskinAcceptsAnySkinsFolder() {
    LoadedPlayer loaded;
    QTemporaryDir elsewhere;
    // The capital in Skins shows that the name of the parent folder is compared without regard to
    // case.
    const QString folder = elsewhere.path() + u"/Skins/Night"_s;
    QDir().mkpath(folder);
    // An empty settings.ini is enough to make the folder count as a skin.
    QFile marker(folder + u"/settings.ini"_s);
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    loaded.dialogs().textAnswers = {folder};
    loaded.command(u"openskin");
    QCOMPARE(loaded.main().playerskin, u"Night"_s);
    QCOMPARE(loaded.navigatedSkin(), URLEncode(folder));
}

void TestSkinCommands::setskinUsesTheInstalledSkin() {
    LoadedPlayer loaded;
    loaded.player.folder.addSkin(u"Blue"_s);
    // The archive's name gives Blue, and skins/Blue exists, so the command changes the skin
    // without asking or downloading.
    loaded.command(u"setskin", u"http://skins.example/get/Blue.zip"_s);
    QVERIFY(loaded.dialogs().messages.isEmpty());
    QCOMPARE(loaded.main().playerskin, u"Blue"_s);
    QCOMPARE(loaded.navigatedSkin(), URLEncode(loaded.player.folder.file(u"skins/Blue"_s)));
}

void TestSkinCommands::setskinOffersTheDownload_data() {
    QTest::addColumn<QString>("argument");

    QTest::newRow("not installed") << u"http://skins.example/Green.zip"_s;
    // The name is empty, so the path to its marker would come down to skins/settings.ini, which
    // the test creates.
    QTest::newRow("no full stop") << u"http://skins/blue"_s;
    // The name is two dots, so the path to its marker would lead to the settings.ini in the
    // program folder.
    QTest::newRow("dots leading out") << u"http://skins.example/...zip"_s;
}

void TestSkinCommands::setskinOffersTheDownload() {
    QFETCH(QString, argument);
    LoadedPlayer loaded;
    // A marker where a name leading out of the skins folder would find one.
    loaded.player.folder.write(u"settings.ini"_s, "");
    loaded.player.folder.write(u"skins/settings.ini"_s, "");
    // The first run is refused by the user: one question, no navigation and the same skin.
    loaded.dialogs().messageAnswers = {MessageAnswer::No};
    loaded.command(u"setskin", argument);
    QCOMPARE(loaded.messages(),
             QStringList{u"Would you like to download and install this skin?"_s});
    QCOMPARE(loaded.dialogs().messages.first().buttons, MessageButtons::YesNo);
    QCOMPARE(loaded.main().playerskin, u"default"_s);
    QVERIFY(loaded.player.browser().navigations.isEmpty());

    // Yes: the notice, then the installation, which downloads the archive (here it fails).
    loaded.dialogs().messages.clear();
    loaded.dialogs().messageAnswers = {MessageAnswer::Yes, MessageAnswer::Ok};
    loaded.command(u"setskin", argument);
    QCOMPARE(loaded.messages(),
             (QStringList{u"Would you like to download and install this skin?"_s,
                          u"To begin, press OK. When complete, Lyravo Player will reload."_s,
                          u"Could not complete installation."_s}));
    // The list was not cleared between the runs, so the single entry also shows that the refused
    // run downloaded nothing. The address is passed on unchanged.
    QCOMPARE(loaded.player.platform.downloads.requests, QStringList{argument});
    QCOMPARE(loaded.main().playerskin, u"default"_s);
}

QTEST_MAIN(TestSkinCommands)
#include "tst_skincommands.moc"

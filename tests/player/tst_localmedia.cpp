/*
 * Checks how media files reach the player's playlist: the file dialog's settings, the test for
 * media extensions, the scripts built from picked paths and the import of a whole folder. The
 * plain functions are called directly, while the commands go through a polled player whose dialog
 * answers are queued before the command and whose page log and fields are read after it. The
 * folder tests create real files in temporary folders, so the file system has to accept links and
 * names with backslashes or line feeds.
 */
#include "common/urlcode.h"
#include "player/bridge/localmedia.h"
#include "tests/support/playerfixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

const QString kPlayer = u"player"_s;
// The marker stands before every entry, the first included. Colons inside names are encoded as
// %3A, so a file name can't produce a marker of its own.
const QString kMarker = u"::LVFolder::"_s;

using test::PolledPlayer;

// Files below `root`; a name ending in "/" is a folder.
void makeFiles(const QString& root, const QStringList& names) {
    // Names are created in the order given, so a folder has to be listed before the files in it,
    // as "sub/" is before "sub/c.mp3".
    for (const QString& name : names) {
        if (name.endsWith(u'/')) {
            QDir(root).mkpath(name);
        } else {
            // The files stay empty, as the tests look only at names.
            QFile file(root + u'/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
}

// Both ends are included. Numbers are padded to three digits, so that sorting by name equals
// sorting by number: 5 gives "t005.mp3" and 75 gives "t075.mp3".
QStringList numbered(const QString& pattern, int first, int last) {
    QStringList names;
    for (int i = first; i <= last; ++i)
        names.append(pattern.arg(i, 3, 10, QChar(u'0')));
    return names;
}

QStringList entriesOf(const QString& list) {
    QStringList entries = list.split(kMarker);
    // As the list begins with a marker, splitting yields an empty first piece, which is dropped:
    // marker, "a", marker, "b" gives two entries. An empty list also splits into one empty piece
    // and so ends up with no entries.
    if (!entries.isEmpty() && entries.constFirst().isEmpty())
        entries.removeFirst();
    return entries;
}

// "file://" + the folder + "/", as every entry of the folder's URL list begins.
QString encodedFolder(const QString& folder) {
    // The folder is passed without a slash at its end, since the last %2F is added here: "/tmp/x"
    // gives "file%3A%2F%2F%2Ftmp%2Fx%2F".
    return u"file%3A%2F%2F"_s + URLEncode(folder) + u"%2F"_s;
}

} // namespace

class TestLocalMedia : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void mediaDialog();
    void tellsMediaFiles_data();
    void tellsMediaFiles();
    void pickScripts_data();
    void pickScripts();
    void pickCommands_data();
    void pickCommands();

    void importsFolder();
    void largeFolderQuestion_data();
    void largeFolderQuestion();
    void cancelledPickerChangesNothing();
    void folderGoneOrOddEntries();
    void hundredThousandFiles();
};

void TestLocalMedia::mediaDialog() {
    const FileDialogSettings settings = mediaFileDialog();
    QCOMPARE(settings.title, u"Open File"_s);
    QVERIFY(settings.multiSelect);
    QCOMPARE(settings.folder, QString());
    const QStringList filters = settings.filter.split(u";;"_s);
    QCOMPARE(filters.size(), 2);
    QVERIFY(filters[0].startsWith(u"Media Files (*.wav *.wma *.mp3 *.flv "_s));
    QCOMPARE(filters[1], u"All Files (*)"_s);
    // The filter and the folder import know the same 37 extensions.
    static const QRegularExpression pattern(u"\\*(\\.\\w+)"_s);
    // A set, so an extension listed twice in the filter would count once and miss the total.
    QSet<QString> extensions;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(filters[0])) {
        extensions.insert(match.captured(1));
        // The captured text includes the dot, so ".wav" is tried as "x.wav"; the message names the
        // extension that failed.
        QVERIFY2(isMediaFile(QString(u"x"_s + match.captured(1))), qPrintable(match.captured(1)));
    }
    QCOMPARE(extensions.size(), 37);
}

// Case is ignored, and only what follows the last dot decides.
void TestLocalMedia::tellsMediaFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("media");

    QTest::newRow("SONG.MP3") << u"SONG.MP3"_s << true;
    QTest::newRow("song.Mp3") << u"song.Mp3"_s << true;
    QTest::newRow("longest extension") << u"a.HDMOV"_s << true;
    QTest::newRow("extension inside a longer one") << u"a.mp4v"_s << true;
    QTest::newRow("several dots") << u"a.b.ogg"_s << true;
    QTest::newRow("READ.ME") << u"READ.ME"_s << false;
    QTest::newRow("no extension") << u"mp3"_s << false;
    QTest::newRow("media extension not at the end") << u"a.mp3.txt"_s << false;
    QTest::newRow("longer than any extension") << u"a.mpeg4"_s << false;
    QTest::newRow("shorter than the extension") << u"a.mp"_s << false;
    // The name ends in the letters of an extension, but they count only after a dot.
    QTest::newRow("no dot before the extension") << u"amp3"_s << false;
    QTest::newRow("dot alone") << u"a."_s << false;
    // The last character is a superscript three, which must not be taken for the digit 3.
    QTest::newRow("non-ASCII letters") << u"a.mp\u00B3"_s << false;
}

void TestLocalMedia::tellsMediaFiles() {
    QFETCH(QString, name);
    QFETCH(bool, media);
    QCOMPARE(isMediaFile(name), media);
}

// Titles lose their apostrophes (and, when opening, the extension) and nothing else; URLs
// carry every byte encoded; every call stays inside its literals.
void TestLocalMedia::pickScripts_data() {
    QTest::addColumn<MediaPick>("mode");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("scripts");

    const QString dont = u"addPlaylistFile('Dont.mp3', 'file%3A%2F%2F%2Fmusic%2FDon%27t%2Emp3')"_s;
    QTest::newRow("add Don't.mp3")
        << MediaPick::Add << QStringList{u"/music/Don't.mp3"_s} << QStringList{dont};
    QTest::newRow("open Don't.mp3")
        << MediaPick::Open << QStringList{u"/music/Don't.mp3"_s}
        << QStringList{u"openPlaylistFile('Dont', 'file%3A%2F%2F%2Fmusic%2FDon%27t%2Emp3')"_s};
    QTest::newRow("open a name without extension")
        << MediaPick::Open << QStringList{u"/m/README"_s}
        << QStringList{u"openPlaylistFile('README', 'file%3A%2F%2F%2Fm%2FREADME')"_s};
    QTest::newRow("open cuts at the last dot")
        << MediaPick::Open << QStringList{u"/m.d/a.b.mp3"_s}
        << QStringList{u"openPlaylistFile('a.b', 'file%3A%2F%2F%2Fm%2Ed%2Fa%2Eb%2Emp3')"_s};
    // With more than one file the open mode calls the adding function too, but its titles still
    // lose their extension.
    QTest::newRow("open several adds each")
        << MediaPick::Open << QStringList{u"/m/a.mp3"_s, u"/m/b.wav"_s}
        << QStringList{u"addPlaylistFile('a', 'file%3A%2F%2F%2Fm%2Fa%2Emp3')"_s,
                       u"addPlaylistFile('b', 'file%3A%2F%2F%2Fm%2Fb%2Ewav')"_s};
    // Four encoded slashes are expected here but three for a single file: with several files the
    // folder "/" is followed by a separating slash before the name.
    QTest::newRow("several in the root folder")
        << MediaPick::Add << QStringList{u"/a.mp3"_s, u"/b.wav"_s}
        << QStringList{u"addPlaylistFile('a.mp3', 'file%3A%2F%2F%2F%2Fa%2Emp3')"_s,
                       u"addPlaylistFile('b.wav', 'file%3A%2F%2F%2F%2Fb%2Ewav')"_s};
    QTest::newRow("one in the root folder")
        << MediaPick::Add << QStringList{u"/a.mp3"_s}
        << QStringList{u"addPlaylistFile('a.mp3', 'file%3A%2F%2F%2Fa%2Emp3')"_s};
    const QString awkward = u"/m/It's \"a\" \\ 100% + \u00E9\n.mp3"_s;
    // Blanks turn into "+", a real plus into %2B, and the accented letter into its two UTF-8
    // bytes. The line feed is written as %A, without a leading zero.
    const QString awkwardUrl =
        u"file%3A%2F%2F%2Fm%2FIt%27s+%22a%22+%5C+100%25+%2B+%C3%A9%A%2Emp3"_s;
    // The title goes into a literal in single quotes: the backslash is doubled and the line feed
    // becomes an escape, while double quotes can stay as they are.
    QTest::newRow("awkward name")
        << MediaPick::Add << QStringList{awkward}
        << QStringList{u"addPlaylistFile('Its \"a\" \\\\ 100% + \u00E9\\n.mp3', '"_s + awkwardUrl +
                       u"')"_s};
    // The second name is cut at its last dot, which leaves "x'", and without the apostrophe the
    // title is "x".
    QTest::newRow("awkward names, several")
        << MediaPick::Open << QStringList{awkward, u"/m/x'.y'z"_s}
        << QStringList{u"addPlaylistFile('Its \"a\" \\\\ 100% + \u00E9\\n', '"_s + awkwardUrl +
                           u"')"_s,
                       u"addPlaylistFile('x', 'file%3A%2F%2F%2Fm%2Fx%27%2Ey%27z')"_s};
    QTest::newRow("cancelled") << MediaPick::Add << QStringList() << QStringList();
}

void TestLocalMedia::pickScripts() {
    QFETCH(MediaPick, mode);
    QFETCH(QStringList, paths);
    QFETCH(QStringList, scripts);
    QCOMPARE(mediaPickScripts(mode, paths), scripts);
}

void TestLocalMedia::pickCommands_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("function");

    QTest::newRow("addfile") << u"addfile"_s << u"addPlaylistFile"_s;
    // The mixed case shows that command words are matched without regard to it.
    QTest::newRow("openfile") << u"OpenFile"_s << u"openPlaylistFile"_s;
}

// The dialog of the command; a cancelled one calls nothing, and the channel goes on.
void TestLocalMedia::pickCommands() {
    QFETCH(QString, word);
    QFETCH(QString, function);
    PolledPlayer player;
    // Only one answer is queued, so the second command below finds none and counts as cancelled.
    player.platform.dialogs.fileAnswers = {{u"/m/a.mp3"_s}};
    player.command(word);
    QCOMPARE(player.platform.dialogs.fileDialogs.size(), 1);
    QCOMPARE(player.platform.dialogs.fileDialogs[0].title, u"Open File"_s);
    QVERIFY(player.platform.dialogs.fileDialogs[0].multiSelect);
    // The prefix stops after the "a" because the title is "a.mp3" when adding and "a" when
    // opening.
    QVERIFY(player.page().scripts.last().startsWith(function + u"('a"_s));
    QCOMPARE(player.field(u"detect"_s), QString());

    const qsizetype calls = player.page().scripts.size();
    player.command(word);
    QCOMPARE(player.platform.dialogs.fileDialogs.size(), 2);
    QCOMPARE(player.page().scripts.size(), calls);
    // The field is blanked after a cancelled dialog as well, and the timer keeps running, so the
    // next command can be taken up.
    QCOMPARE(player.field(u"detect"_s), QString());
    QVERIFY(player.main().Timer1->isActive());
}

// Media files only, in name order without regard to case; no hidden files, no folders and
// nothing below them. Backslashes and markers inside names stay encoded.
void TestLocalMedia::importsFolder() {
    PolledPlayer player;
    QTemporaryDir dir;
    makeFiles(dir.path(),
              {u"b.wav"_s, u"tune.Mp3"_s, u"a.mp3"_s, u"READ.ME"_s, u"noext"_s, u"SONG.MP3"_s,
               u".hidden.mp3"_s, u"sub/"_s, u"sub/c.mp3"_s, u"It's 100% + \u00E9.ogg"_s,
               u"back\\slash.mp3"_s, u"line\nfeed.mp3"_s, u"x::LVFolder::y.mp3"_s});
    player.platform.dialogs.textAnswers = {dir.path()};
    // Emptied so that the log begins with this command; the comparison below skips its first two
    // entries.
    player.page().log.clear();
    player.command(u"openfolder"_s);

    QCOMPARE(player.platform.dialogs.folderTitles, QStringList{u"Open folder..."_s});
    QCOMPARE(player.main().importdir, dir.path() + u'/');
    // The order comes from the plain names, not the encoded ones: "b.wav" precedes
    // "back\slash.mp3" because a dot sorts before "a". By raw code the capitals of "It's" and
    // "SONG" would come first.
    const QStringList names{u"a%2Emp3"_s,
                            u"b%2Ewav"_s,
                            u"back%5Cslash%2Emp3"_s,
                            u"It%27s+100%25+%2B+%C3%A9%2Eogg"_s,
                            u"line%Afeed%2Emp3"_s,
                            u"SONG%2EMP3"_s,
                            u"tune%2EMp3"_s,
                            u"x%3A%3ALVFolder%3A%3Ay%2Emp3"_s};
    QString urls;
    QString transmit2;
    // Both lists hold the same files in the same order, so the entries belong together by
    // position; only the first list carries the folder.
    for (const QString& name : names) {
        urls += kMarker + encodedFolder(dir.path()) + name;
        transmit2 += kMarker + name;
    }
    QCOMPARE(player.field(u"transmit"_s), urls);
    QCOMPARE(player.field(u"transmit2"_s), transmit2);
    // The fields first, then the call that reads them; then the channel's own write.
    QCOMPARE(
        player.page().log.mid(2),
        (QStringList{u"write player/transmit="_s + urls, u"write player/transmit2="_s + transmit2,
                     u"run makeRequestFolder()"_s, u"write player/detect="_s}));
    QVERIFY(player.platform.dialogs.messages.isEmpty());

    // A folder without media files still tells the page.
    QTemporaryDir empty;
    makeFiles(empty.path(), {u"READ.ME"_s});
    player.platform.dialogs.textAnswers = {empty.path()};
    player.command(u"openfolder"_s);
    // The fields are overwritten with empty texts, so nothing of the previous import is left for
    // the page to read.
    QCOMPARE(player.field(u"transmit"_s), QString());
    QCOMPARE(player.field(u"transmit2"_s), QString());
    QCOMPARE(player.page().scripts.count(u"makeRequestFolder()"_s), 2);
}

void TestLocalMedia::largeFolderQuestion_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<MessageAnswer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("imported"); // -1: nothing reaches the page

    const QStringList media80 = numbered(u"t%1.mp3"_s, 1, 80);
    // The queued No would stop the import if the question came up, so 74 imported files also show
    // that it did not.
    QTest::newRow("74 media files")
        << numbered(u"t%1.mp3"_s, 1, 74) << MessageAnswer::No << false << 74;
    QTest::newRow("75 media files, Yes")
        << numbered(u"t%1.mp3"_s, 1, 75) << MessageAnswer::Yes << true << 75;
    QTest::newRow("80 media files, Yes") << media80 << MessageAnswer::Yes << true << 80;
    QTest::newRow("80 media files, No") << media80 << MessageAnswer::No << true << -1;
    QTest::newRow("80 media files, box closed") << media80 << MessageAnswer::Cancel << true << -1;
    // Listed ignoring case, the 75th file is the text file; by raw code it would be t074.mp3.
    QTest::newRow("75th listed is not media")
        << numbered(u"t%1.mp3"_s, 1, 74) + QStringList{u"T075.txt"_s} +
               numbered(u"t%1.mp3"_s, 76, 200)
        << MessageAnswer::No << false << 199;
    // What counts is the place in the listing, not the number of media files: t075.mp3 is the
    // first media file, yet it stands 75th and so brings up the question.
    QTest::newRow("75th listed is media after other files")
        << numbered(u"t%1.txt"_s, 1, 74) + numbered(u"t%1.mp3"_s, 75, 80) << MessageAnswer::No
        << true << -1;
    // The folder t074b sorts right behind t074.mp3. If it were counted, it would take the 75th
    // place and the question would not come.
    QTest::newRow("hidden files and folders are not counted")
        << numbered(u"t%1.mp3"_s, 1, 74) + QStringList{u".t074a.mp3"_s, u"t074b/"_s} +
               numbered(u"t%1.mp3"_s, 75, 76)
        << MessageAnswer::No << true << -1;
}

// The question comes once, when the 75th listed file is a media file; only Yes goes on,
// and anything else discards the whole scan.
void TestLocalMedia::largeFolderQuestion() {
    QFETCH(QStringList, files);
    QFETCH(MessageAnswer, answer);
    QFETCH(bool, asked);
    QFETCH(int, imported);
    PolledPlayer player;
    QTemporaryDir dir;
    makeFiles(dir.path(), files);
    player.platform.dialogs.textAnswers = {dir.path()};
    // Two answers are queued so that a second question would be answered as well and show up in
    // the count of messages.
    player.platform.dialogs.messageAnswers = {answer, answer};
    player.page().log.clear();
    player.command(u"openfolder"_s);

    const QList<test::MessageShown>& messages = player.platform.dialogs.messages;
    QCOMPARE(messages.size(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(messages[0].text, u"This folder contains a large amount of files. Continue?"_s);
        QCOMPARE(messages[0].buttons, MessageButtons::YesNo);
        QCOMPARE(messages[0].icon, MessageIcon::None);
        QCOMPARE(messages[0].title, u"Lyravo Player"_s);
    }
    if (imported < 0) {
        // After a refusal neither field is written and no script runs; only the channel's own
        // write remains. The folder is remembered all the same, since it is stored whether or not
        // the scan goes on.
        QCOMPARE(player.page().log.mid(2), QStringList{u"write player/detect="_s});
        QCOMPARE(player.main().importdir, dir.path() + u'/');
    } else {
        QCOMPARE(entriesOf(player.field(u"transmit"_s)).size(), imported);
        QCOMPARE(entriesOf(player.field(u"transmit2"_s)).size(), imported);
        QCOMPARE(player.page().scripts.last(), u"makeRequestFolder()"_s);
    }
    QVERIFY(player.main().Timer1->isActive());
}

void TestLocalMedia::cancelledPickerChangesNothing() {
    PolledPlayer player;
    // A known earlier folder shows that cancelling the picker leaves it alone, unlike a refused
    // question, which comes after the new folder has been stored.
    player.main().importdir = u"/before/"_s;
    player.page().log.clear();
    player.command(u"openfolder"_s);
    QCOMPARE(player.platform.dialogs.folderTitles.size(), 1);
    QCOMPARE(player.main().importdir, u"/before/"_s);
    QCOMPARE(player.page().log.mid(2), QStringList{u"write player/detect="_s});
}

// The scan never follows anything and finishes when the folder goes away under it.
void TestLocalMedia::folderGoneOrOddEntries() {
    QTemporaryDir dir;
    const QString folder = dir.path() + u"/music/"_s;
    makeFiles(dir.path(), {u"music/"_s});
    makeFiles(folder, numbered(u"t%1.mp3"_s, 1, 80) + QStringList{u"zz/"_s, u"zz/deep.mp3"_s});
    // All four links end in a media extension, so their names alone would let them in. They point
    // to themselves, to the folder, to its parent and to nothing; a relative target is resolved
    // from the folder that holds the link.
    QVERIFY(QFile::link(u"loop.mp3"_s, folder + u"loop.mp3"_s));
    QVERIFY(QFile::link(u"."_s, folder + u"self.mp3"_s));
    QVERIFY(QFile::link(u".."_s, folder + u"up.mp3"_s));
    QVERIFY(QFile::link(u"/nonexistent/x.mp3"_s, folder + u"broken.mp3"_s));

    bool removed = false;
    // The callback is the large-folder question, asked at the 75th listed file. It deletes the
    // folder and then agrees to go on, so the remaining files are handled when they no longer
    // exist.
    const std::optional<FolderLists> lists = scanFolder(folder, [&] {
        removed = QDir(folder).removeRecursively();
        return true;
    });
    QVERIFY(removed);
    QVERIFY(lists.has_value());
    const QStringList names = entriesOf(lists->names);
    // All 80 names still arrive, so the rest is taken from a listing made earlier. The links sort
    // before t001 or after t080, so the first and last names show that none slipped in.
    QCOMPARE(names.size(), 80);
    QCOMPARE(names.constFirst(), u"t001%2Emp3"_s);
    QCOMPARE(names.constLast(), u"t080%2Emp3"_s);

    // Gone before the scan: nothing is listed, and the page is told so.
    bool askedAgain = false;
    // The assignment records the call and also returns true as the answer.
    const std::optional<FolderLists> gone = scanFolder(folder, [&] { return askedAgain = true; });
    // A missing folder gives a result with empty lists, not an empty optional.
    QVERIFY(gone.has_value());
    QCOMPARE(gone->urls, QString());
    QCOMPARE(gone->names, QString());
    QVERIFY(!askedAgain);
}

void TestLocalMedia::hundredThousandFiles() {
    QTemporaryDir dir;
    for (int i = 0; i < 100000; ++i) {
        // Counting from 100000 gives every name six digits, so name order is number order and the
        // last file is f199999.mp3.
        QFile file(dir.path() + u"/f"_s + QString::number(100000 + i) + u".mp3"_s);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    int asked = 0;
    const std::optional<FolderLists> lists =
        scanFolder(dir.path() + u'/', [&] { return ++asked > 0; });
    QVERIFY(lists.has_value());
    QCOMPARE(asked, 1);
    const QStringList urls = entriesOf(lists->urls);
    QCOMPARE(urls.size(), 100000);
    QCOMPARE(urls.constLast(), encodedFolder(dir.path()) + u"f199999%2Emp3"_s);
}

QTEST_MAIN(TestLocalMedia)
#include "tst_localmedia.moc"

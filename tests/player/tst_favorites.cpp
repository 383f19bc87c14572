/*
 * Checks the favorites window and the reading and appending of its two entry files. Two tests call
 * the parse and append functions directly with raw bytes. The others start a polled player in its
 * own program folder, open the window through the page command, work it with mouse clicks and
 * compare the list rows, the bytes on disk, the scripts sent to the page and the dialogs shown.
 * Files are mostly written before the window opens, because its list is filled on opening and not
 * kept in step with the file afterwards.
 */
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form10.h"
#include "player/windows/favorites.h"
#include "tests/support/playerfixture.h"

#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

const QString kPlayer = u"player"_s;
// The first tab shows this file and the second tab the one below; the tests pick the file by tab
// index 0 or 1.
const QString kStations = u"stationfavs.lyv"_s;
const QString kChannels = u"channelfavs.lyv"_s;

// A player whose page is shown and polled.
class PolledPlayer : public test::PolledPlayer {
public:
    // The page's "showfavorites".
    Form10& favorites() {
        // The command has to come first, so that callers receive a window that is already visible
        // with its list filled.
        command(u"showfavorites"_s);
        return forms.form10();
    }
};

// Sends a real click instead of calling setCurrentIndex, which does nothing for the tab that is
// already current; a repeated click on the same tab must still reach the window.
void clickTab(Form10& window, int index) {
    QTabBar* bar = window.TabStrip1->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

// Blank entries come back as empty strings, so a comparison also notices a missing or surplus
// blank row.
QStringList rows(const Form10& window) {
    QStringList texts;
    for (int row = 0; row < window.List2->count(); ++row)
        texts.append(window.List2->item(row)->text());
    return texts;
}

// The last entry gets its line end too: a and b with CR LF give "a\r\nb\r\n", and an empty list
// gives no bytes at all.
QByteArray linesOf(const QStringList& entries, const QByteArray& lineEnd) {
    QByteArray content;
    for (const QString& entry : entries)
        content += entry.toUtf8() + lineEnd;
    return content;
}

// Counts from 1, so the entry at index 11 is "entry 12".
QStringList numberedEntries(int count) {
    QStringList entries;
    for (int i = 1; i <= count; ++i)
        entries.append(u"entry "_s + QString::number(i));
    return entries;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class TestFavorites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEntries_data();
    void readsEntries();
    void appendsOneLinePerEntry_data();
    void appendsOneLinePerEntry();

    void looksLikeTheFavoritesWindow();
    void showsTheFileOfEachTab();
    void showAgainBringsTheSameWindow();
    void handsTheEntryToThePage_data();
    void handsTheEntryToThePage();
    void asksForASelection_data();
    void asksForASelection();
    void removeRewritesTheTabsFile_data();
    void removeRewritesTheTabsFile();
    void removeKeepsEntriesAddedMeanwhile();
};

void TestFavorites::readsEntries_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries");

    const QStringList ab{u"a"_s, u"b"_s};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << ab;
    QTest::newRow("CR only") << QByteArray("a\rb\r") << ab;
    QTest::newRow("LF only") << QByteArray("a\nb\n") << ab;
    QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd")
                           << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s};
    QTest::newRow("last line without line end") << QByteArray("a\r\nb") << ab;
    // A line end closes a line and does not separate two: the second CR LF closes an empty entry,
    // and no third entry follows it.
    QTest::newRow("empty last line") << QByteArray("a\r\n\r\n") << QStringList{u"a"_s, u""_s};
    QTest::newRow("empty lines inside")
        << QByteArray("\r\na\r\n\r\nb\r\n") << QStringList{u""_s, u"a"_s, u""_s, u"b"_s};
    // Only CR directly followed by LF is one line end. Here LF closes "a", CR closes an empty
    // line, and "b" is left.
    QTest::newRow("LF then CR ends two lines")
        << QByteArray("a\n\rb") << QStringList{u"a"_s, u""_s, u"b"_s};
    QTest::newRow("empty file") << QByteArray() << QStringList();
    // The encoding is decided line by line. A lone E9 is not valid UTF-8 and is read as
    // Windows-1252, while C3 AF in the next line is valid and stays one character.
    QTest::newRow("Windows-1252 lines among UTF-8 lines")
        << QByteArray("caf\xE9\r\nna\xC3\xAFve\r\n\x80 5\r\n")
        << QStringList{u"caf\u00E9"_s, u"na\u00EFve"_s, u"\u20AC 5"_s};
    QTest::newRow("byte order mark")
        << QByteArray("\xEF\xBB\xBF\xC3\x84\r\n") << QStringList{u"\u00C4"_s};
    // Entries are neither trimmed nor unescaped; the blanks at both ends belong to the text.
    QTest::newRow("blanks, quotes and backslashes kept")
        << QByteArray(" a 'b' \"c\" \\ \r\n") << QStringList{u" a 'b' \"c\" \\ "_s};
}

void TestFavorites::readsEntries() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    QCOMPARE(parseFavorites(content), entries);
}

void TestFavorites::appendsOneLinePerEntry_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("missing file") << QByteArray() << QByteArray("new\r\n");
    QTest::newRow("after CR LF") << QByteArray("a\r\n") << QByteArray("a\r\nnew\r\n");
    // A lone CR already ends the line, so nothing is put before the new entry.
    QTest::newRow("after CR only") << QByteArray("a\r") << QByteArray("a\rnew\r\n");
    // The open line has to be closed first, otherwise the two entries would merge into "anew".
    QTest::newRow("last line without line end") << QByteArray("a") << QByteArray("a\r\nnew\r\n");
    // The mark is not an unfinished line; a line end after it would create an empty first entry.
    QTest::newRow("only a byte order mark")
        << QByteArray("\xEF\xBB\xBF") << QByteArray("\xEF\xBB\xBFnew\r\n");
}

void TestFavorites::appendsOneLinePerEntry() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    test::TestProgramFolder folder;
    // An empty "before" means the file is not created, so that row tests that appending creates
    // it.
    if (!before.isEmpty())
        folder.write(kStations, before);
    QVERIFY(appendFavorite(folder.file(kStations), u"new"));
    QCOMPARE(folder.read(kStations), after);
    QCOMPARE(parseFavorites(after).constLast(), u"new"_s);
}

void TestFavorites::looksLikeTheFavoritesWindow() {
    PolledPlayer player;
    Form10& window = player.favorites();
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), u"Lyravo Favorites"_s);
    QCOMPARE(window.size(), QSize(300, 201));
    // Equal minimum and maximum sizes mean that the user cannot resize the window.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(window.TabStrip1->count(), 2);
    QCOMPARE(window.TabStrip1->tabText(0), u"Radio Stations"_s);
    QCOMPARE(window.TabStrip1->tabText(1), u"Channels"_s);
    QCOMPARE(window.TabStrip1->currentIndex(), 0);
    QCOMPARE(window.List2->selectionMode(), QAbstractItemView::SingleSelection);
    QVERIFY(!window.List2->isSortingEnabled());
    QCOMPARE(window.Command1->text(), u"Tune In"_s);
    QCOMPARE(window.Command2->text(), u"Remove"_s);
    // Neither file exists: an empty list, and no file is made by looking.
    QCOMPARE(window.List2->count(), 0);
    QVERIFY(!QFile::exists(player.folder.file(kStations)));
}

// Each click on a tab reads its file again; entries the page adds meanwhile show up then.
void TestFavorites::showsTheFileOfEachTab() {
    PolledPlayer player;
    player.folder.write(kStations, "s1\r\n\r\ns'3\r\n");
    player.folder.write(kChannels, "c1\rc2\r");
    Form10& window = player.favorites();
    QCOMPARE(rows(window), (QStringList{u"s1"_s, u""_s, u"s'3"_s}));

    clickTab(window, 1);
    QCOMPARE(window.TabStrip1->currentIndex(), 1);
    QCOMPARE(rows(window), (QStringList{u"c1"_s, u"c2"_s}));
    QCOMPARE(window.Command1->text(), u"Import Channel"_s);

    // The entry goes to the file only: the list keeps its two rows until the tab is clicked again.
    player.command(u"addfavoritechannel"_s, u"c3"_s);
    QCOMPARE(rows(window).size(), 2);
    clickTab(window, 1);
    QCOMPARE(rows(window), (QStringList{u"c1"_s, u"c2"_s, u"c3"_s}));

    clickTab(window, 0);
    QCOMPARE(rows(window).size(), 3);
    QCOMPARE(window.Command1->text(), u"Tune In"_s);
}

// Shown again while open: the same window, its tab, list and selection as they were.
void TestFavorites::showAgainBringsTheSameWindow() {
    PolledPlayer player;
    player.folder.write(kChannels, "c1\r\nc2\r\n");
    // QPointer turns null if the window is destroyed, so the comparison below cannot succeed on a
    // stale address.
    QPointer<Form10> window(&player.favorites());
    clickTab(*window, 1);
    window->List2->setCurrentRow(1);
    // Changes the file behind the open window; if showing it again reread the file, the list would
    // hold "other".
    player.folder.write(kChannels, "other\r\n");

    QCOMPARE(&player.favorites(), window.data());
    QVERIFY(window->isVisible());
    QCOMPARE(window->TabStrip1->currentIndex(), 1);
    QCOMPARE(rows(*window), (QStringList{u"c1"_s, u"c2"_s}));
    QCOMPARE(window->List2->currentRow(), 1);
    QCOMPARE(player.page().fields.value({kPlayer, u"detect"_s}), QString());
}

// A station reaches getStation URL-encoded in double quotes; a channel reaches the import
// as its own text in a double-quoted literal. Then the window closes.
void TestFavorites::handsTheEntryToThePage_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("scripts");

    QTest::newRow("station with blanks and apostrophes")
        << 0 << u"Radio 'One' FM"_s << QStringList{u"getStation(\"Radio+%27One%27+FM\")"_s};
    // The encoding works on UTF-8 bytes, so one umlaut becomes %C3%96; the quote becomes %22 and
    // the backslash %5C.
    QTest::newRow("station with quotes and umlaut")
        << 0 << u"Jazz \"\u00D6\" \\"_s << QStringList{u"getStation(\"Jazz+%22%C3%96%22+%5C\")"_s};
    // The tab switch must come before the import. Within the literal, quotes and backslashes each
    // get a backslash in front; the escapes here are doubled once more for C++.
    QTest::newRow("channel with quotes and backslash")
        << 1 << u"My \"best\" \\ channel"_s
        << QStringList{u"searchTabSelect()"_s,
                       u"makeRequestImportFromResults(\"My \\\"best\\\" \\\\ channel\")"_s};
    QTest::newRow("channel with apostrophe")
        << 1 << u"it's"_s
        << QStringList{u"searchTabSelect()"_s, u"makeRequestImportFromResults(\"it's\")"_s};
}

void TestFavorites::handsTheEntryToThePage() {
    QFETCH(int, tab);
    QFETCH(QString, entry);
    QFETCH(QStringList, scripts);
    PolledPlayer player;
    // The entry under test is in row 1, so handing over the first row regardless of the selection
    // would fail.
    const QByteArray content = "first\r\n" + entry.toUtf8() + "\r\n";
    player.folder.write(tab == 0 ? kStations : kChannels, content);
    Form10& window = player.favorites();
    clickTab(window, tab);
    window.List2->setCurrentRow(1);
    // The page may have received scripts before this point; only those after this count come from
    // the click.
    const qsizetype before = player.page().scripts.size();
    QTest::mouseClick(window.Command1, Qt::LeftButton);

    QCOMPARE(player.page().scripts.mid(before), scripts);
    QVERIFY(player.platform.dialogs.messages.isEmpty());
    QVERIFY(!player.forms.isLoaded(u"Form10"));
    QCOMPARE(player.folder.read(tab == 0 ? kStations : kChannels), content);
}

void TestFavorites::asksForASelection_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row"); // -1: none selected
    QTest::addColumn<QString>("message");

    QTest::newRow("no station selected") << 0 << -1 << u"Please select a station"_s;
    // Row 1 is the blank second line of the file: it is selected, yet it is treated like no
    // selection.
    QTest::newRow("empty station entry") << 0 << 1 << u"Please select a station"_s;
    QTest::newRow("no channel selected") << 1 << -1 << u"Please select a channel"_s;
    QTest::newRow("empty channel entry") << 1 << 1 << u"Please select a channel"_s;
}

// Nothing reaches the page, and the window stays open.
void TestFavorites::asksForASelection() {
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(QString, message);
    PolledPlayer player;
    player.folder.write(tab == 0 ? kStations : kChannels, "x\r\n\r\n");
    Form10& window = player.favorites();
    clickTab(window, tab);
    if (row >= 0)
        window.List2->setCurrentRow(row);
    const qsizetype before = player.page().scripts.size();
    QTest::mouseClick(window.Command1, Qt::LeftButton);

    // A failed comparison leaves the test here, so the access to message 0 below needs this check
    // first.
    QCOMPARE(player.platform.dialogs.messages.size(), 1);
    const test::MessageShown& shown = player.platform.dialogs.messages[0];
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.buttons, MessageButtons::Ok);
    QCOMPARE(shown.icon, MessageIcon::None);
    QCOMPARE(shown.title, u"Lyravo Player"_s);
    QCOMPARE(player.page().scripts.size(), before);
    QVERIFY(player.forms.isLoaded(u"Form10"));
}

void TestFavorites::removeRewritesTheTabsFile_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("row"); // -1: none selected
    QTest::addColumn<QByteArray>("rewritten");

    QStringList thirty = numberedEntries(30);
    const QByteArray thirtyLines = linesOf(thirty, "\r\n");
    // Must follow the building of thirtyLines, which still needs all thirty entries; the same list
    // then serves as the expected result without "entry 12".
    thirty.removeAt(11);
    QTest::newRow("one of thirty") << 0 << thirtyLines << 11 << linesOf(thirty, "\r\n");
    QTest::newRow("the last entry leaves an empty file")
        << 0 << QByteArray("only\r\n") << 0 << QByteArray();
    // Even with nothing selected, the file is written again: the four entries a, b, c and an empty
    // one remain, but each now ends in CR LF.
    QTest::newRow("no selection rewrites what was read")
        << 1 << QByteArray("a\rb\nc\r\n\r\n") << -1 << QByteArray("a\r\nb\r\nc\r\n\r\n");
    // Rewriting stores UTF-8, so the bytes change while the text stays: E9 becomes C3 A9, and 80
    // becomes E2 82 AC.
    QTest::newRow("Windows-1252 entries kept as text")
        << 0 << QByteArray("caf\xE9\r\nx\r\n\x80\r\n") << 1
        << QByteArray("caf\xC3\xA9\r\n\xE2\x82\xAC\r\n");
    QStringList many = numberedEntries(50000);
    const QByteArray manyLines = linesOf(many, "\n");
    many.removeAt(25000);
    QTest::newRow("50 000 lines, LF only") << 1 << manyLines << 25000 << linesOf(many, "\r\n");
}

// Exactly the remaining entries, in order, each with CR LF; the other tab's file stays.
void TestFavorites::removeRewritesTheTabsFile() {
    QFETCH(int, tab);
    QFETCH(QByteArray, content);
    QFETCH(int, row);
    QFETCH(QByteArray, rewritten);
    PolledPlayer player;
    const QString file = tab == 0 ? kStations : kChannels;
    const QString other = tab == 0 ? kChannels : kStations;
    player.folder.write(file, content);
    // The bare LF is deliberate: if this file were rewritten as well, it would end in CR LF and
    // the comparison would fail.
    player.folder.write(other, "other\n");
    Form10& window = player.favorites();
    clickTab(window, tab);
    if (row >= 0)
        window.List2->setCurrentRow(row);
    QTest::mouseClick(window.Command2, Qt::LeftButton);

    QVERIFY(QFile::exists(player.folder.file(file)));
    QCOMPARE(player.folder.read(file), rewritten);
    QCOMPARE(player.folder.read(other), QByteArray("other\n"));
    // The list has to show the rewritten file at once, without another click on the tab.
    QCOMPARE(rows(window), parseFavorites(rewritten));
    QVERIFY(player.forms.isLoaded(u"Form10"));
}

// The page may add an entry while the window is open; a Remove must not drop it.
void TestFavorites::removeKeepsEntriesAddedMeanwhile() {
    PolledPlayer player;
    player.folder.write(kStations, "a\r\nb\r\nc\r\n");
    Form10& window = player.favorites();
    // Now the file holds four entries while the list still shows a, b and c.
    player.command(u"addfavoritestation"_s, u"d"_s);
    window.List2->setCurrentRow(0);
    QTest::mouseClick(window.Command2, Qt::LeftButton);
    QCOMPARE(player.folder.read(kStations), QByteArray("b\r\nc\r\nd\r\n"));
    QCOMPARE(rows(window), (QStringList{u"b"_s, u"c"_s, u"d"_s}));

    // Row 2 is "d" only because the first Remove also refreshed the list; this shows that the
    // added entry can be removed like the others.
    window.List2->setCurrentRow(2);
    QTest::mouseClick(window.Command2, Qt::LeftButton);
    QCOMPARE(player.folder.read(kStations), QByteArray("b\r\nc\r\n"));
}

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestFavorites)
#include "tst_favorites.moc"

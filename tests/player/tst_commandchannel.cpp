/*
 * Drives the player's command channel through a fake page. A test puts a word into the field
 * player/detect and, where needed, its argument into player/transmit, lets a tick of Timer1 or a
 * "look now" signal run, and then inspects what reached the page, the dialogs, the shell, the
 * forms and the folder. An emptied "detect" is the usual sign that a command was taken, and a word
 * still standing there that it was not. The later tests cover who may command the player and when
 * the timer runs, stops or slows down. Tests that need a player build their own, so no state
 * passes between tests or rows.
 */
#include "player/bridge/commandchannel.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form8.h"
#include "tests/support/playerfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Form name of the command fields. The fake page keys its fields by form and field name, and its
// logs write the pair as "player/detect".
const QString kPlayer = u"player"_s;

// Adds a reader for the command field to the fixture of the same name. Inside this file the
// unqualified name means this class.
class PolledPlayer : public test::PolledPlayer {
public:
    QString detect() { return field(u"detect"_s); }
};

} // namespace

class TestCommandChannel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableKeepsItsOrder();
    void matchesWholeWords_data();
    void matchesWholeWords();
    void framesEveryHandler();
    void exitClosesThePlayer();
    void phrasesComeFirst_data();
    void phrasesComeFirst();
    void opensOnlyWebAddresses_data();
    void opensOnlyWebAddresses();
    void storesValues_data();
    void storesValues();
    void addsFavorites_data();
    void addsFavorites();
    void favoritesKeepOneLinePerEntry();
    void unsavedFavoriteIsNotConfirmed_data();
    void unsavedFavoriteIsNotConfirmed();
    void startsTheEncoder();
    void dialogsBelongToTheMainWindow_data();
    void dialogsBelongToTheMainWindow();
    void savesAndRecallsPlaylists();
    void playlistCommandsWithoutFolderOrAnswer();
    void hugeArgumentIsHandled();
    void pageAsFastAsTheChannel();
    void onlyThePlayersPageCommands_data();
    void onlyThePlayersPageCommands();
    void navigationDuringDialogKeepsTheTimerStopped_data();
    void navigationDuringDialogKeepsTheTimerStopped();
    void watchesTheCommandFieldOfThePlayerServer();
    void lookNowTakesTheCommandAtOnce();
    void lookNowDuringATickIsNotLost_data();
    void lookNowDuringATickIsNotLost();
    void lookNowOfAClosedChannelReadsNothing();
    void safetyReadSlowsAfterTheFirstLook();
    void foreignDocumentThatSaysLookNowCommandsNothing_data();
    void foreignDocumentThatSaysLookNowCommandsNothing();
};

// Compares the whole list of 31 words at once, so a word missing, added or moved fails. A new
// command has to be entered here at the same position as in the table.
void TestCommandChannel::tableKeepsItsOrder() {
    QStringList words;
    for (const Command& command : commandTable())
        words.append(command.word.toString());
    QCOMPARE(words, (QStringList{u"message"_s,
                                 u"openfolder"_s,
                                 u"url"_s,
                                 u"addfavoritechannel"_s,
                                 u"addfavoritestation"_s,
                                 u"encoder"_s,
                                 u"showfavorites"_s,
                                 u"showcharts"_s,
                                 u"chat"_s,
                                 u"sethq"_s,
                                 u"setsync"_s,
                                 u"autotweet"_s,
                                 u"openskin"_s,
                                 u"setskin"_s,
                                 u"login"_s,
                                 u"beginradioupdate"_s,
                                 u"addfile"_s,
                                 u"openfile"_s,
                                 u"exit"_s,
                                 u"openurl"_s,
                                 u"addurl"_s,
                                 u"stopradioupdate"_s,
                                 u"prepare"_s,
                                 u"playmode"_s,
                                 u"fullscreen"_s,
                                 u"upgrade"_s,
                                 u"saveplaylist"_s,
                                 u"recallplaylist"_s,
                                 u"cache"_s,
                                 u"about"_s,
                                 u"resize"_s}));
}

// The whole field must equal the word, in any letter case; nothing is trimmed.
void TestCommandChannel::matchesWholeWords_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("handled");

    QTest::newRow("word") << u"openurl"_s << true;
    QTest::newRow("capitals") << u"OPENURL"_s << true;
    QTest::newRow("leading blank") << u" openurl"_s << false;
    QTest::newRow("trailing blank") << u"openurl "_s << false;
    QTest::newRow("word with a blank inside") << u"open url"_s << false;
    QTest::newRow("unknown word") << u"nosuchcommand"_s << false;
    // "open" begins openfolder, openskin, openfile and openurl, so matching by prefix would run
    // one of them.
    QTest::newRow("prefix of a word") << u"open"_s << false;
}

void TestCommandChannel::matchesWholeWords() {
    QFETCH(QString, field);
    QFETCH(bool, handled);
    PolledPlayer player;
    player.command(field);
    // Form9 being loaded is the visible effect of openurl and proves that the handler ran, not
    // merely that the field was emptied.
    QCOMPARE(player.forms.isLoaded(u"Form9"), handled);
    // An unhandled field must come back exactly as written, blanks included: the channel neither
    // trims nor empties what it does not know.
    QCOMPARE(player.detect(), handled ? QString() : field);
    QVERIFY(player.main().Timer1->isActive());
    // An unhandled word is looked at again on every tick, without effect.
    player.main().Timer1_Timer();
    QCOMPARE(player.detect(), handled ? QString() : field);
}

// Stop the timer, read the argument only for a command that has one, do the work, empty
// "detect", start the timer again.
void TestCommandChannel::framesEveryHandler() {
    PolledPlayer player;
    // The start of the player may already have left entries in the log; cleared, it holds just
    // what the next command causes.
    player.page().log.clear();
    player.command(u"sethq"_s, u"7"_s);
    // The full order of one tick: the phrase field first, then the command, then its argument, and
    // the emptying last. Emptying earlier would invite the page to write its next command,
    // argument included, while this one is still at work.
    QCOMPARE(player.page().log,
             (QStringList{u"read form1/tags"_s, u"read player/detect"_s, u"read player/transmit"_s,
                          u"write player/detect="_s}));
    QCOMPARE(player.main().playerhq, u"7"_s);
    QVERIFY(player.main().Timer1->isActive());

    player.page().log.clear();
    // addurl takes no argument, so "transmit" must stay unread; whatever stands there belongs to
    // some other command.
    player.command(u"addurl"_s);
    QVERIFY(!player.page().log.contains(u"read player/transmit"_s));
}

void TestCommandChannel::exitClosesThePlayer() {
    PolledPlayer player;
    // Fetched before the command because frmMain is no longer loaded after it. The timer object
    // itself has to outlive the unloading, as it is still asked for its state below.
    QTimer* timer = player.main().Timer1;
    player.command(u"EXIT"_s);
    QVERIFY(!player.forms.isLoaded(u"frmMain"));
    QVERIFY(!timer->isActive());
    // Unlike the other commands, exit leaves its word in the field and the timer stopped: there is
    // no next command to wait for.
    QCOMPARE(player.detect(), u"EXIT"_s);
    // Closing through the page must still save the settings, in CR LF lines with the width first.
    QVERIFY(player.folder.read(u"settings.lyv"_s).startsWith("[settings]\r\nwidth="));
}

void TestCommandChannel::phrasesComeFirst_data() {
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<bool>("console");

    QTest::newRow("console") << u"showConsole()"_s << true;
    QTest::newRow("praise") << u"lyravo rules!"_s << false;
}

// A phrase takes the tick; the command waiting beside it runs on the next one.
void TestCommandChannel::phrasesComeFirst() {
    QFETCH(QString, phrase);
    QFETCH(bool, console);
    PolledPlayer player;
    // Phrase and command are both waiting when the tick runs, which is the only way to see which
    // of them wins.
    player.page().fields.insert({u"form1"_s, u"tags"_s}, phrase);
    player.command(u"sethq"_s, u"1"_s);

    QCOMPARE(player.forms.isLoaded(u"Console"), console);
    if (!console) {
        QCOMPARE(player.platform.dialogs.messages.size(), 1);
        const test::MessageShown& shown = player.platform.dialogs.messages[0];
        QCOMPARE(shown.text, u"Why, thank you!"_s);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.title, u"Lyravo Player"_s);
    }
    // The phrase field is emptied like "detect" is; otherwise the phrase would take the next tick
    // too and the command beside it would starve.
    QCOMPARE(player.page().fields.value({u"form1"_s, u"tags"_s}), QString());
    // Still empty after the first tick, so the waiting sethq has not run. The tick below then
    // stores "1", which shows that it was postponed, not lost.
    QCOMPARE(player.main().playerhq, QString());
    QVERIFY(player.main().Timer1->isActive());
    player.main().Timer1_Timer();
    QCOMPARE(player.main().playerhq, u"1"_s);
}

void TestCommandChannel::opensOnlyWebAddresses_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");

    QTest::newRow("http") << u"http://example.org/a?b=1"_s << true;
    QTest::newRow("https in capitals") << u"HTTPS://EXAMPLE.ORG/"_s << true;
    QTest::newRow("blank in the path") << u"http://example.org/a b"_s << true;
    QTest::newRow("file") << u"file:///etc/passwd"_s << false;
    QTest::newRow("script") << u"javascript:alert(1)"_s << false;
    QTest::newRow("bare path") << u"/usr/bin/xterm"_s << false;
    QTest::newRow("no host") << u"http:///x"_s << false;
    QTest::newRow("other scheme") << u"ftp://example.org/"_s << false;
    QTest::newRow("empty") << QString(u""_s) << false;
}

void TestCommandChannel::opensOnlyWebAddresses() {
    QFETCH(QString, address);
    QFETCH(bool, opened);
    PolledPlayer player;
    player.command(u"url"_s, address);
    // The shell must receive the address exactly as the page wrote it, capitals and blanks
    // included, or nothing at all.
    QCOMPARE(player.platform.shell.opened, opened ? QStringList{address} : QStringList());
    // A refused address counts as handled too: the field is emptied, so the same request does not
    // come back on each tick.
    QCOMPARE(player.detect(), QString());
}

// Values are taken unchanged, an empty one included; a page that did not write the
// argument again gets the previous one.
void TestCommandChannel::storesValues_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("member");

    QTest::newRow("sethq") << u"sethq"_s << u"playerhq"_s;
    QTest::newRow("setsync") << u"SetSync"_s << u"playersync"_s;
    QTest::newRow("playmode") << u"playmode"_s << u"playmode"_s;
}

void TestCommandChannel::storesValues() {
    QFETCH(QString, word);
    QFETCH(QString, member);
    PolledPlayer player;
    frmMain& main = player.main();
    // Reads the member anew on each call, so one body serves all three commands.
    auto value = [&] {
        return member == u"playerhq"     ? main.playerhq
               : member == u"playersync" ? main.playersync
                                         : main.playmode;
    };
    player.command(word, u" a b "_s);
    QCOMPARE(value(), u" a b "_s);
    player.command(word, u""_s);
    // A null and an empty QString compare equal, so this accepts either; what matters is that the
    // empty argument replaced " a b ".
    QCOMPARE(value(), QString());
    // Writes the argument field directly and then sends the word without an argument, so the
    // handler finds what was left there.
    player.page().fields.insert({kPlayer, u"transmit"_s}, u"stale"_s);
    player.command(word);
    QCOMPARE(value(), u"stale"_s);
}

void TestCommandChannel::addsFavorites_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("notice");

    QTest::newRow("channel") << u"addfavoritechannel"_s << u"channelfavs.lyv"_s
                             << u"Channel added to favorites."_s;
    QTest::newRow("station") << u"addfavoritestation"_s << u"stationfavs.lyv"_s
                             << u"Station added to favorites."_s;
}

// Appended as a line, twice when added twice; the page's message and the toast follow.
void TestCommandChannel::addsFavorites() {
    QFETCH(QString, word);
    QFETCH(QString, file);
    QFETCH(QString, notice);
    PolledPlayer player;
    // An entry that is already there shows that new ones are appended and that the file is not
    // written afresh.
    player.folder.write(file, "old entry\r\n");
    player.command(word, u"Radio 'Ä'"_s);
    player.command(word, u"Radio 'Ä'"_s);

    // The file is UTF-8: the letter Ä becomes the bytes C3 84. Two identical commands give two
    // identical lines, as duplicates are not filtered.
    QCOMPARE(player.folder.read(file), "old entry\r\nRadio '\xC3\x84'\r\nRadio '\xC3\x84'\r\n");
    // The script carries the fixed notice, not the favorite's name, so the quotes in "Radio 'Ä'"
    // cannot end the script's string early.
    QCOMPARE(player.page().scripts.count(u"transparentMessage('"_s + notice + u"')"_s), 2);
    QVERIFY(player.forms.isLoaded(u"Form8"));
    QCOMPARE(player.forms.form8().Label1->text(), notice);
    QVERIFY(player.main().Timer1->isActive());
}

void TestCommandChannel::favoritesKeepOneLinePerEntry() {
    PolledPlayer player;
    // Each CR and each LF becomes one blank, so CR LF leaves two and a lone LF one: "one", two
    // blanks, "two", one blank, "three". Without this, one favorite would read back as three.
    player.command(u"addfavoritechannel"_s, u"one\r\ntwo\nthree"_s);
    QCOMPARE(player.folder.read(u"channelfavs.lyv"_s), "one  two three\r\n");
}

void TestCommandChannel::unsavedFavoriteIsNotConfirmed_data() {
    // The same words and files serve here; the column with the notice is simply not fetched.
    addsFavorites_data();
}

// A folder in the file's place can be neither read nor replaced: the page is told nothing
// was added, and the channel goes on.
void TestCommandChannel::unsavedFavoriteIsNotConfirmed() {
    QFETCH(QString, word);
    QFETCH(QString, file);
    PolledPlayer player;
    // Creates a directory under the very name of the favorites file, which makes both reading and
    // writing fail on any platform and for any user.
    QVERIFY(QDir().mkpath(player.folder.file(file)));
    player.command(word, u"Radio"_s);

    // The directory must survive the failed save, so nothing may delete it to make room for the
    // file.
    QVERIFY(QFileInfo(player.folder.file(file)).isDir());
    QVERIFY(!player.page().scripts.join(u'\n').contains(u"transparentMessage"_s));
    QVERIFY(!player.forms.isLoaded(u"Form8"));
    QVERIFY(player.main().Timer1->isActive());
}

void TestCommandChannel::startsTheEncoder() {
    PolledPlayer player;
    player.command(u"encoder"_s);
    QCOMPARE(player.platform.shell.started.size(), 1);
    // The encoder is looked for in the player's own folder under its full path, not through the
    // search path of the system.
    QCOMPARE(player.platform.shell.started[0].program, player.folder.file(u"lyravo-encoder"_s));
    QVERIFY(player.platform.shell.started[0].arguments.isEmpty());
}

// Every dialog and message box that a request of the page brings up is the main window's.
void TestCommandChannel::dialogsBelongToTheMainWindow_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("argument");
    // How many dialogs and message boxes the command brings up in total, given the answers
    // prepared in the test.
    QTest::addColumn<int>("dialogs");

    QTest::newRow("addfile") << u"addfile"_s << QString() << 1;
    QTest::newRow("openfile") << u"openfile"_s << QString() << 1;
    QTest::newRow("openfolder") << u"openfolder"_s << QString() << 1;
    QTest::newRow("saveplaylist") << u"saveplaylist"_s << u"list"_s << 1;
    QTest::newRow("recallplaylist") << u"recallplaylist"_s << QString() << 1;
    QTest::newRow("openskin, outside the skins folder") << u"openskin"_s << QString() << 2;
    QTest::newRow("setskin, download fails") << u"setskin"_s << u"/skins/none.zip"_s << 3;
}

void TestCommandChannel::dialogsBelongToTheMainWindow() {
    QFETCH(QString, word);
    QFETCH(QString, argument);
    PolledPlayer player;
    // One set of answers is prepared for all rows, though not each command asks for a path or puts
    // a question.
    player.platform.dialogs.textAnswers = {u"/elsewhere"_s};
    player.platform.dialogs.messageAnswers = {MessageAnswer::Yes, MessageAnswer::Cancel};
    player.command(word, argument);
    // The count is checked before the owners, because the loop below would pass without checking
    // anything if no dialog had been recorded.
    QTEST(static_cast<int>(player.platform.dialogs.owners.size()), "dialogs");
    // as_const keeps the range loop from detaching the shared Qt list, that is, from copying it.
    for (QWidget* owner : std::as_const(player.platform.dialogs.owners))
        QCOMPARE(owner, &player.main());
}

// Saved as the text and CR LF, replacing an existing file; recalled whole, CR LF
// included, into "transmit" for createPlaylist1('test').
void TestCommandChannel::savesAndRecallsPlaylists() {
    PolledPlayer player;
    const QString mine = player.folder.file(u"My Lyravo Playlists/mine"_s);
    // The old content, 23 characters, is longer than the 5 of "abc" and CR LF, so a save that
    // overwrote without truncating would leave a tail behind.
    player.folder.write(u"My Lyravo Playlists/mine"_s, "something longer before");
    player.platform.dialogs.textAnswers = {mine};
    player.command(u"saveplaylist"_s, u"abc"_s);
    QCOMPARE(player.folder.read(u"My Lyravo Playlists/mine"_s), "abc\r\n");
    const FileDialogSettings& save = player.platform.dialogs.fileDialogs.at(0);
    QCOMPARE(save.title, u"Save File"_s);
    QCOMPARE(save.filter, u"Lyravo Playlists(.lyravo) (*.lyravo)"_s);
    QCOMPARE(save.folder, player.folder.file(u"My Lyravo Playlists"_s));

    // One inner list for each dialog, holding the files chosen in it; here one dialog and one
    // file.
    player.platform.dialogs.fileAnswers = {{mine}};
    player.command(u"recallplaylist"_s);
    // The argument field is used in the other direction here: the player puts the text there and
    // createPlaylist1 is run afterwards to make use of it.
    QCOMPARE(player.page().fields.value({kPlayer, u"transmit"_s}), u"abc\r\n"_s);
    QCOMPARE(player.page().scripts.last(), u"createPlaylist1('test')"_s);
    // Dialogs are recorded in the order shown, so entry 0 is the one for saving and entry 1 this
    // one.
    const FileDialogSettings& open = player.platform.dialogs.fileDialogs.at(1);
    QCOMPARE(open.title, u"Open File"_s);
    QVERIFY(!open.multiSelect);
    QCOMPARE(player.detect(), QString());
}

void TestCommandChannel::playlistCommandsWithoutFolderOrAnswer() {
    PolledPlayer player;
    // The save target now lies in a folder that does not exist. The command must fail quietly and
    // must not create the folder.
    QDir(player.folder.file(u"My Lyravo Playlists"_s)).removeRecursively();
    player.platform.dialogs.textAnswers = {player.folder.file(u"My Lyravo Playlists/x"_s)};
    player.command(u"saveplaylist"_s, u"abc"_s);
    QVERIFY(!QFile::exists(player.folder.file(u"My Lyravo Playlists"_s)));

    player.command(u"recallplaylist"_s); // cancelled
    // A cancelled dialog must not start the script, or the page would build a playlist from
    // whatever "transmit" still holds.
    QVERIFY(!player.page().scripts.contains(u"createPlaylist1('test')"_s));
    // A chosen file that does not exist is treated as an empty one, unlike a cancelled dialog: the
    // script runs.
    player.platform.dialogs.fileAnswers = {{player.folder.file(u"nothing.lyravo"_s)}};
    player.command(u"recallplaylist"_s);
    // "transmit" held "abc" from the save above, so finding it empty proves that the failed read
    // replaced the old argument.
    QCOMPARE(player.page().fields.value({kPlayer, u"transmit"_s}), QString());
    QCOMPARE(player.page().scripts.last(), u"createPlaylist1('test')"_s);
    QVERIFY(player.main().Timer1->isActive());
}

void TestCommandChannel::hugeArgumentIsHandled() {
    PolledPlayer player;
    // Ten times 1024 x 1024 characters, about 20 MB in memory as UTF-16. The label has to hold all
    // of them, so nothing may cut the argument short.
    const QString huge(10 * 1024 * 1024, u'x');
    player.command(u"message"_s, huge);
    QCOMPARE(player.forms.form8().Label1->text().size(), huge.size());
    QCOMPARE(player.detect(), QString());
}

// A page that writes its next command the moment "detect" is emptied, 10 000 times: every
// tick takes exactly one command, each with its own argument, in the order written.
void TestCommandChannel::pageAsFastAsTheChannel() {
    constexpr int kCommands = 10000;
    PolledPlayer player;
    frmMain& main = player.main();
    const QStringList words{u"sethq"_s, u"setsync"_s, u"playmode"_s};
    // Maps a command's number to the member its word sets, in the same order as the word list:
    // command 4 is "setsync" because 4 % 3 is 1, and its value appears in playersync.
    const auto member = [&main](int command) -> const QString& {
        switch (command % 3) {
        case 0:
            return main.playerhq;
        case 1:
            return main.playersync;
        default:
            return main.playmode;
        }
    };
    // Inserts into the fake page's fields directly, as a script in the page would, so the onWrite
    // callback below is not triggered by it.
    const auto write = [&](int command) {
        player.page().fields.insert({kPlayer, u"transmit"_s}, u"value %1"_s.arg(command));
        player.page().fields.insert({kPlayer, u"detect"_s}, words.at(command % 3));
    };
    QStringList expected, taken;
    for (int command = 0; command < kCommands; ++command)
        expected.append(u"value %1"_s.arg(command));
    player.page().onWrite = [&](const QString& form, const QString& field, const QString& text) {
        // Only the emptying of "detect" marks a command as done; other writes by the player are
        // ignored.
        if (form != kPlayer || field != u"detect"_s || !text.isEmpty())
            return;
        // Before the append, the size of the list is the number of the command just finished, so
        // the right member is read. This has to happen before the next command is written.
        taken.append(member(taken.size()));
        // The page stops after the last command, which is why the field is empty at the end.
        if (taken.size() < kCommands)
            write(taken.size());
    };
    write(0);

    int ticks = 0;
    // Ten spare ticks let the loop end even if a command is lost, so the test fails on the count
    // below and does not hang.
    while (taken.size() < kCommands && ticks < kCommands + 10) {
        main.Timer1_Timer();
        ++ticks;
    }

    QCOMPARE(ticks, kCommands);
    QCOMPARE(taken, expected);
    // One read of the argument for each command. More would mean that a value was fetched twice
    // and might already belong to the next command.
    QCOMPARE(player.page().fieldReads.count(u"player/transmit"_s), kCommands);
    QCOMPARE(player.detect(), QString());
    QVERIFY(main.Timer1->isActive());
}

// A page of another origin that took over the main browser commands nothing: the host
// looks at the shown address, and the document refuses the read when it is foreign by then.
void TestCommandChannel::onlyThePlayersPageCommands_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("documentOrigin"); // the document that answers the read
    QTest::addColumn<bool>("runs");

    const QString own = u"http://127.0.0.1:8470"_s;
    QTest::newRow("player page") << test::StartedPlayer::playerPage() << own << true;
    QTest::newRow("foreign page shown") << u"http://evil.example/"_s << own << false;
    QTest::newRow("local file shown") << u"file:///tmp/page.html"_s << own << false;
    // The shown address is the player's own, so the check of the host passes here and only the
    // document's refusal keeps the command from running.
    QTest::newRow("foreign document arrived after the look")
        << test::StartedPlayer::playerPage() << u"http://evil.example"_s << false;
}

void TestCommandChannel::onlyThePlayersPageCommands() {
    QFETCH(QString, location);
    QFETCH(QString, documentOrigin);
    QFETCH(bool, runs);
    PolledPlayer player;
    player.browser().location = location;
    player.page().documentOrigin = documentOrigin;
    player.command(u"url"_s, u"http://example.org/"_s);
    // Both signs must agree: a command that runs opens the address and empties the field, and a
    // refused one does neither, leaving the word where it was.
    QCOMPARE(player.platform.shell.opened.isEmpty(), !runs);
    QCOMPARE(player.detect().isEmpty(), runs);
}

// A handler that waited in a dialog while the main browser went elsewhere leaves the timer to
// the next page's completion, which starts it only for a page of the player server.
void TestCommandChannel::navigationDuringDialogKeepsTheTimerStopped_data() {
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("navigates");

    QTest::newRow("file dialog") << QString() << u"openfile"_s << true;
    QTest::newRow("folder dialog") << QString() << u"openfolder"_s << true;
    // The capitals differ from the phrase used in the earlier test, so this row also needs phrases
    // to match in any letter case: without the message box nothing would navigate.
    QTest::newRow("message of a phrase") << u"Lyravo Rules!"_s << QString() << true;
    // The counterpart without navigation: the same dialog must leave the timer running again
    // afterwards, so simply keeping it stopped after each dialog would fail.
    QTest::newRow("file dialog, page stays") << QString() << u"openfile"_s << false;
}

void TestCommandChannel::navigationDuringDialogKeepsTheTimerStopped() {
    QFETCH(QString, phrase);
    QFETCH(QString, word);
    QFETCH(bool, navigates);
    PolledPlayer player;
    const QString foreign = u"http://evil.example/"_s;
    // Called while a dialog is open, that is, in the middle of the handler. It imitates the
    // browser leaving: first the signal, then the new address.
    player.platform.dialogs.whileOpen = [&] {
        if (!navigates)
            return;
        Q_EMIT player.browser().beforeNavigate(foreign);
        player.browser().location = foreign;
    };
    player.page().fields.insert({u"form1"_s, u"tags"_s}, phrase);
    player.command(word);

    // The handler's usual last step, starting the timer, must be skipped when the page it belonged
    // to has gone.
    QCOMPARE(player.main().Timer1->isActive(), !navigates);
    if (navigates) {
        // The foreign page finishing is the moment at which a timer left to the next completion
        // could wrongly start.
        Q_EMIT player.browser().documentComplete(foreign);
        QVERIFY(!player.main().Timer1->isActive());
    }
}

void TestCommandChannel::watchesTheCommandFieldOfThePlayerServer() {
    PolledPlayer player;
    // The browser is told which two fields to watch and for which origin. Form and field are
    // joined by a dot here, not by the slash of the page's logs.
    QCOMPARE(player.browser().watched,
             (QStringList{u"form1.tags"_s, kPlayer + u".detect"_s, u"http://127.0.0.1:8470"_s}));
}

// The page's write is taken in the signal's own call, without waiting for Timer1.
void TestCommandChannel::lookNowTakesTheCommandAtOnce() {
    PolledPlayer player;
    // The fields are filled by hand so that the signal alone, and no tick of the fixture, can take
    // the command. The argument goes first, as the word is what makes it count.
    player.page().fields.insert({kPlayer, u"transmit"_s}, u"high"_s);
    player.page().fields.insert({kPlayer, u"detect"_s}, u"sethq"_s);
    player.browser().raiseLookNow();
    QCOMPARE(player.main().playerhq, u"high"_s);
    QCOMPARE(player.detect(), QString());
    // A single read shows that the signal caused one tick and that none was added to be sure.
    QCOMPARE(player.page().fieldReads.count(u"player/detect"_s), 1);
    QVERIFY(player.main().Timer1->isActive());
}

// A look that arrives while a tick runs (the page answering the emptied field at once, or
// during a handler's dialog) runs one more tick after it, never one inside it.
void TestCommandChannel::lookNowDuringATickIsNotLost_data() {
    QTest::addColumn<bool>("duringDialog");
    QTest::newRow("next command as the field is emptied") << false;
    QTest::newRow("look during a dialog") << true;
}

void TestCommandChannel::lookNowDuringATickIsNotLost() {
    QFETCH(bool, duringDialog);
    PolledPlayer player;
    // A marker that no read produces: if the dialog callback did not run, the check for an empty
    // list would fail instead of passing by accident.
    QStringList readInDialog{u"not asked"_s};
    player.platform.dialogs.whileOpen = [&] {
        if (!duringDialog)
            return;
        const qsizetype before = player.page().fieldReads.size();
        player.browser().raiseLookNow();
        // Keeps only the reads made during the signal, so those of the running tick do not count.
        readInDialog = player.page().fieldReads.mid(before);
    };
    bool written = false;
    // The page answers the first emptying of "detect" with setsync. The flag keeps it from
    // answering again when setsync itself is done, which would go on without end.
    player.page().onWrite = [&](const QString& form, const QString& field, const QString& text) {
        if (form != kPlayer || field != u"detect"_s || !text.isEmpty() || written)
            return;
        written = true;
        player.page().fields.insert({kPlayer, u"transmit"_s}, u"on"_s);
        player.page().fields.insert({kPlayer, u"detect"_s}, u"setsync"_s);
        // In the dialog row the page stays silent at this point, so setsync can be taken only
        // because the look raised earlier, during the dialog, was remembered.
        if (!duringDialog)
            player.browser().raiseLookNow();
    };
    player.page().fields.insert({kPlayer, u"detect"_s}, u"openfile"_s);
    player.browser().raiseLookNow();
    if (duringDialog)
        QCOMPARE(readInDialog, QStringList()); // the handler holds the channel
    QCOMPARE(player.main().playersync, u"on"_s);
    QCOMPARE(player.detect(), QString());
    // Two ticks in total: one for openfile and one more for setsync. A third read would mean that
    // the remembered look was not cleared.
    QCOMPARE(player.page().fieldReads.count(u"player/detect"_s), 2);
    QVERIFY(player.main().Timer1->isActive());
}

// Until the player server's document is complete, and while a navigation is under way, the
// channel is closed: a look reads nothing.
void TestCommandChannel::lookNowOfAClosedChannelReadsNothing() {
    PolledPlayer player;
    player.page().fields.insert({kPlayer, u"detect"_s}, u"sethq"_s);
    // The target is a page of the player's own server, so it is the navigation itself, not a
    // foreign address, that closes the channel.
    Q_EMIT player.browser().beforeNavigate(u"http://127.0.0.1:8470/v2/next"_s);
    player.page().fieldReads.clear();
    player.browser().raiseLookNow();
    QVERIFY(player.page().fieldReads.isEmpty());
    // The word is still there: the command was neither run nor thrown away.
    QCOMPARE(player.detect(), u"sethq"_s);
}

// Timer1 reads slowly once the shown document has said "look now", and at its first pace
// again from each new document on, until that one has said it too.
void TestCommandChannel::safetyReadSlowsAfterTheFirstLook() {
    PolledPlayer player;
    QTimer& timer = *player.main().Timer1;
    // The first pace is taken from the running timer and not written down here, so the test holds
    // for whatever value the player uses.
    const auto fast = timer.intervalAsDuration();
    QVERIFY(fast < CommandChannel::kSafetyReadInterval);
    player.browser().raiseLookNow();
    QCOMPARE(timer.intervalAsDuration(), CommandChannel::kSafetyReadInterval);
    QVERIFY(timer.isActive());
    // A new document has not proved that it sends the signal, so the fast pace returns. Staying
    // slow would delay the commands of a page that never signals.
    player.completePage();
    QCOMPARE(timer.intervalAsDuration(), fast);
    QVERIFY(timer.isActive());
    player.browser().raiseLookNow();
    QCOMPARE(timer.intervalAsDuration(), CommandChannel::kSafetyReadInterval);
    Q_EMIT player.browser().beforeNavigate(test::StartedPlayer::playerPage());
    // Leaving the page resets the pace at once, but the timer also stops; it is the completion of
    // the next page that starts it.
    QCOMPARE(timer.intervalAsDuration(), fast);
    QVERIFY(!timer.isActive());
}

// A foreign document may say "look now" as often as it likes: it is read nothing from, is
// given nothing, and does not slow the safety read of the player's own documents.
void TestCommandChannel::foreignDocumentThatSaysLookNowCommandsNothing_data() {
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("documentOrigin");
    // Whether the timer slows depends on the shown address alone. In the second row that is the
    // player's own, so the signal is believed although the document behind it is foreign.
    QTest::addColumn<bool>("slows");

    QTest::newRow("foreign page shown")
        << u"http://evil.example/"_s << u"http://127.0.0.1:8470"_s << false;
    QTest::newRow("foreign document arrived after the look")
        << test::StartedPlayer::playerPage() << u"http://evil.example"_s << true;
}

void TestCommandChannel::foreignDocumentThatSaysLookNowCommandsNothing() {
    QFETCH(QString, location);
    QFETCH(QString, documentOrigin);
    QFETCH(bool, slows);
    PolledPlayer player;
    player.browser().location = location;
    player.page().documentOrigin = documentOrigin;
    player.page().fields.insert({kPlayer, u"transmit"_s}, u"http://example.org/"_s);
    player.page().fields.insert({kPlayer, u"detect"_s}, u"url"_s);
    player.page().fieldReads.clear();
    // Repeated because a single refused look could still leave a state behind that lets the next
    // one through.
    for (int look = 0; look < 3; ++look)
        player.browser().raiseLookNow();
    QVERIFY(player.platform.shell.opened.isEmpty());
    // The argument counts as much as the command: not one field may have been handed over,
    // whichever of the two checks stopped the look.
    QVERIFY(player.page().fieldReads.isEmpty());
    QCOMPARE(player.detect(), u"url"_s);
    // The host cannot tell this document from its own before it asks; the read still answers
    // nothing.
    QCOMPARE(player.main().Timer1->intervalAsDuration() == CommandChannel::kSafetyReadInterval,
             slows);
}

// These tests create real windows and labels, so they need the full widget application that this
// macro sets up.
QTEST_MAIN(TestCommandChannel)
#include "tst_commandchannel.moc"

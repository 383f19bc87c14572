/*
 * Checks how the player finds a newer version of itself: the comparison of version texts, the
 * check made while the first page completes, and the one the page requests by command.
 * UpdatingPlayer starts a player on fakes whose HTTP answers and message replies are set
 * beforehand, and records an end of the process. A test triggers the check and then reads back
 * what the fakes saw: requests in order, messages shown, the updater's start and the exit codes.
 * Where a test has a _data slot, it runs once per row of that table.
 */
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/update/updatecheck.h"
#include "player/windows/Form3.h"
#include "tests/support/playerfixture.h"

#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

const QString kServer = u"http://127.0.0.1:8470"_s;
// Requests are compared as whole strings and in order, so these must match the player's addresses
// letter for letter. They share the /v2/ directory, which updateRequests() filters by. The two
// flag files have the same name and differ just in their directory.
const QString kFlagLater = kServer + u"/v2/upgrade/upgrade.lyravo"_s;
const QString kForced = kServer + u"/v2/forceupdate.txt"_s;
const QString kOffered = kServer + u"/v2/version.txt"_s;
const QString kFlagNow = kServer + u"/v2/upgrade.lyravo"_s;
const QString kArchive = kServer + u"/v2/upgrade.zip"_s;
const QString kQuestion = u"A new version is available. Update now?"_s;
const QString kLatest = u"You are using the latest version!"_s;

std::optional<HttpResponse> ok(const QByteArray& body) {
    return HttpResponse{200, body};
}

// The default body is a version newer than 2.00. A test that gets this answer and sees no update
// can put that down to the status code, not to the text.
std::optional<HttpResponse> status(int code, const QByteArray& body = "2.10") {
    return HttpResponse{code, body};
}

using Answers = QHash<QString, std::optional<HttpResponse>>;

// A player whose process end is recorded instead of carried out.
struct UpdatingPlayer : test::StartedPlayer {
    // The fakes are filled through the base's callback because they must be ready before the
    // started player asks them. The lambda holds the constructor's parameters by reference, so it
    // may not be called after construction.
    explicit UpdatingPlayer(const Answers& answers, QList<MessageAnswer> replies = {})
        : test::StartedPlayer(QByteArray(), [&](test::StartedPlayer& player) {
            player.platform.http.answers = answers;
            player.platform.dialogs.messageAnswers = std::move(replies);
        }) {
        // Unlike a real end of the process, this returns to its caller. Code that follows the end
        // would therefore still run here, which lets automaticCheck() see whether the player stops
        // its start by itself.
        forms.endProcess = [this](int code) { exitCodes.append(code); };
    }

    // The requests of the update check, in order (the start's country lookup left out).
    QStringList updateRequests() const {
        QStringList urls;
        for (const QString& url : platform.http.requests) {
            if (url.contains(u"/v2/"_s))
                urls.append(url);
        }
        return urls;
    }
    QStringList messages() const {
        QStringList texts;
        for (const auto& shown : platform.dialogs.messages)
            texts.append(shown.text);
        return texts;
    }
    // The first start of the updater decides: it must have got the archive's address as its one
    // argument and no working folder. Other programs the player started are passed over.
    bool updaterStarted() const {
        for (const auto& started : platform.shell.started) {
            if (started.program == folder.file(u"lyravo-update"_s))
                return started.arguments == QStringList{kArchive} &&
                       started.workingFolder.isEmpty();
        }
        return false;
    }

    QList<int> exitCodes;
};

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comparesVersionsAsText_data();
    void comparesVersionsAsText();
    void automaticCheck_data();
    void automaticCheck();
    void messageCentreFlags_data();
    void messageCentreFlags();
    void endingForTheUpdateKeepsTheUsersWork();
    void foreignPageIsCheckedToo();
    void manualCheck_data();
    void manualCheck();
};

void TestUpdateCheck::comparesVersionsAsText_data() {
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("newer");
    QTest::newRow("same version") << u"2.00"_s << u"2.00"_s << false;
    // Characters are compared from the left: "2.10" and "2.00" first differ at the third, where 1
    // is above 0. In the next row the first character decides, 1 against 2, so 10.00 counts as
    // older although the number is larger.
    QTest::newRow("2.10 sorts after 2.00") << u"2.10"_s << u"2.00"_s << true;
    QTest::newRow("10.00 sorts before 2.00") << u"10.00"_s << u"2.00"_s << false;
    QTest::newRow("older") << u"1.99"_s << u"2.00"_s << false;
    QTest::newRow("letters ignore case, equal") << u"2.00A"_s << u"2.00a"_s << false;
    // By code points "B" sorts before "a"; without regard to case it sorts after.
    QTest::newRow("letters ignore case, after") << u"2.00B"_s << u"2.00a"_s << true;
    QTest::newRow("empty body") << QString() << u"2.00"_s << false;
    QTest::newRow("newer with a line break") << u"2.10\r\n"_s << u"2.00"_s << true;
}

void TestUpdateCheck::comparesVersionsAsText() {
    QFETCH(QString, server);
    QFETCH(QString, version);
    QFETCH(bool, newer);
    QCOMPARE(isNewerVersion(server, version), newer);
}

void TestUpdateCheck::automaticCheck_data() {
    QTest::addColumn<Answers>("answers");
    QTest::addColumn<QList<MessageAnswer>>("replies");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("updates");

    // The full sequence, made when nothing ends the player on the way: the flag for later, the
    // forced version, the offered version, then the flag for now. Rows that update expect a
    // shorter list, because the requests after the decision are not made.
    const QStringList all{kFlagLater, kForced, kOffered, kFlagNow};
    QTest::newRow("server down") << Answers{} << QList<MessageAnswer>{} << all << QStringList{}
                                 << false;
    QTest::newRow("nothing newer") << Answers{{kForced, ok("2.00")}, {kOffered, ok("2.00")}}
                                   << QList<MessageAnswer>{} << all << QStringList{} << false;
    QTest::newRow("offered, No") << Answers{{kOffered, ok("2.10")}}
                                 << QList<MessageAnswer>{MessageAnswer::No} << all
                                 << QStringList{kQuestion} << false;
    QTest::newRow("offered, Yes") << Answers{{kOffered, ok("2.10")}}
                                  << QList<MessageAnswer>{MessageAnswer::Yes}
                                  << QStringList{kFlagLater, kForced, kOffered}
                                  << QStringList{kQuestion} << true;
    // Both files hold a newer version, yet the forced one wins: no question is asked, and the
    // offered version is not even requested.
    QTest::newRow("forced before offered")
        << Answers{{kForced, ok("2.10")}, {kOffered, ok("2.10")}} << QList<MessageAnswer>{}
        << QStringList{kFlagLater, kForced} << QStringList{} << true;
    QTest::newRow("forced text 10.00 is older")
        << Answers{{kForced, ok("10.00")}} << QList<MessageAnswer>{} << all << QStringList{}
        << false;
    // Both bodies are "2.10", which would update the player with status 200. With 500 and 404 the
    // text must be ignored.
    QTest::newRow("newer text with an error status")
        << Answers{{kForced, status(500)}, {kOffered, status(404)}} << QList<MessageAnswer>{} << all
        << QStringList{} << false;
    // The body is a long run of the character 1, which sorts before a version starting with 2. So
    // no question is expected, and the No that stands ready stays unused.
    QTest::newRow("ten megabytes of text")
        << Answers{{kOffered, ok(QByteArray(10 * 1024 * 1024, '1'))}}
        << QList<MessageAnswer>{MessageAnswer::No} << all << QStringList{} << false;
}

void TestUpdateCheck::automaticCheck() {
    QFETCH(Answers, answers);
    QFETCH(QList<MessageAnswer>, replies);
    QFETCH(QStringList, requests);
    QFETCH(QStringList, messages);
    QFETCH(bool, updates);

    UpdatingPlayer player(answers, replies);
    player.completePage();

    QCOMPARE(player.updateRequests(), requests);
    QCOMPARE(player.messages(), messages);
    for (const auto& shown : std::as_const(player.platform.dialogs.messages)) {
        QCOMPARE(shown.buttons, MessageButtons::YesNo);
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.title, u"Lyravo Player"_s);
    }
    QCOMPARE(player.updaterStarted(), updates);
    QCOMPARE(player.exitCodes, updates ? QList<int>{0} : QList<int>{});
    // Ended for the update: nothing after the check ran; otherwise the page came up.
    QCOMPARE(player.main().isVisible(), !updates);
    QCOMPARE(player.forms.isLoaded(u"frmSplashscreen"), updates);
}

void TestUpdateCheck::messageCentreFlags_data() {
    QTest::addColumn<bool>("later");
    QTest::addColumn<bool>("now");
    QTest::newRow("neither") << false << false;
    QTest::newRow("at the end only") << true << false;
    QTest::newRow("at once only") << false << true;
    QTest::newRow("both") << true << true;
}

// A flag is set by status 200 alone: one is answered with an empty body, the other with arbitrary
// text. Either of them brings up Form3, and the main window is visible in all four rows.
void TestUpdateCheck::messageCentreFlags() {
    QFETCH(bool, later);
    QFETCH(bool, now);
    Answers answers;
    if (later)
        answers.insert(kFlagLater, ok(QByteArray()));
    if (now)
        answers.insert(kFlagNow, status(200, "anything"));
    // A flag with another status counts for nothing.
    if (!later)
        answers.insert(kFlagLater, status(403));
    if (!now)
        answers.insert(kFlagNow, status(404));
    UpdatingPlayer player(answers);

    player.completePage();

    QCOMPARE(player.forms.isLoaded(u"Form3"_s), later || now);
    if (later || now)
        QVERIFY(player.forms.form3().isVisible());
    QVERIFY(player.main().isVisible());
}

void TestUpdateCheck::endingForTheUpdateKeepsTheUsersWork() {
    UpdatingPlayer player({{kForced, ok("2.10")}});
    // The page holds a playlist of its own once it has been handed the stored one.
    test::FakePage& page = player.page();
    // The player hands the page its stored playlist by writing this field. Replacing the value at
    // that moment makes the page's list differ from the stored one, so the file checked below can
    // hold "kept" only if the list was read back from the page before the end.
    page.onWrite = [&page](const QString& form, const QString& field, const QString&) {
        if (field == u"playlistdata"_s)
            page.fields.insert({form, field}, u"kept\tlist"_s);
    };
    // Changed in memory before the forced update ends the player; it must turn up as hq=hq-now in
    // the settings file.
    player.main().playerhq = u"hq-now"_s;

    player.completePage();

    QCOMPARE(player.exitCodes, QList<int>{0});
    QCOMPARE(player.folder.read(u"My Lyravo Playlists/playlist.lyv"_s), "kept\tlist\r\n");
    QVERIFY(player.folder.read(u"settings.lyv"_s).contains("hq=hq-now\r\n"));
}

// With a page from elsewhere the start leads to the error dialog and no main window, but the whole
// update check still takes place, question included.
void TestUpdateCheck::foreignPageIsCheckedToo() {
    UpdatingPlayer player({{kOffered, ok("2.10")}}, {MessageAnswer::No});
    player.completePage(u"https://elsewhere.test/page"_s);
    QCOMPARE(player.updateRequests(), (QStringList{kFlagLater, kForced, kOffered, kFlagNow}));
    QCOMPARE(player.messages(), QStringList{kQuestion});
    QVERIFY(player.forms.isLoaded(u"Dialog"_s));
    QVERIFY(!player.forms.isLoaded(u"frmMain"_s));
}

void TestUpdateCheck::manualCheck_data() {
    QTest::addColumn<std::optional<HttpResponse>>("answer");
    QTest::addColumn<QList<MessageAnswer>>("replies");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("updates");
    QTest::newRow("latest") << ok("2.00") << QList<MessageAnswer>{} << QStringList{kLatest}
                            << false;
    QTest::newRow("10.00 is not newer")
        << ok("10.00") << QList<MessageAnswer>{} << QStringList{kLatest} << false;
    QTest::newRow("newer, No") << ok("2.10") << QList<MessageAnswer>{MessageAnswer::No}
                               << QStringList{kQuestion} << false;
    QTest::newRow("newer, Yes") << ok("2.10") << QList<MessageAnswer>{MessageAnswer::Yes}
                                << QStringList{kQuestion} << true;
    // A failed request ends without a message. The "latest version" text is kept for an answer
    // that arrived and was not newer.
    QTest::newRow("error status") << status(500) << QList<MessageAnswer>{} << QStringList{}
                                  << false;
    QTest::newRow("no answer") << std::optional<HttpResponse>() << QList<MessageAnswer>{}
                               << QStringList{} << false;
}

void TestUpdateCheck::manualCheck() {
    QFETCH(std::optional<HttpResponse>, answer);
    QFETCH(QList<MessageAnswer>, replies);
    QFETCH(QStringList, messages);
    QFETCH(bool, updates);
    UpdatingPlayer player({});
    player.completePage();
    // The start has already made its own requests. They are cleared so that the list below holds
    // just those of the manual check, which asks for the offered version and neither for the
    // forced one nor for the flags.
    player.platform.http.requests.clear();
    player.platform.http.answers.insert(kOffered, answer);
    player.platform.dialogs.messageAnswers = replies;

    // The command as the page gives it, taken by the next tick of the channel.
    player.page().fields.insert({u"player"_s, u"detect"_s}, u"upgrade"_s);
    // Calling the handler directly runs one tick at once, without waiting for the timer.
    player.main().Timer1_Timer();

    QCOMPARE(player.platform.http.requests, QStringList{kOffered});
    QCOMPARE(player.messages(), messages);
    for (const auto& shown : std::as_const(player.platform.dialogs.messages)) {
        QCOMPARE(shown.icon, MessageIcon::None);
        QCOMPARE(shown.title, u"Lyravo Player"_s);
        QCOMPARE(shown.buttons, shown.text == kLatest ? MessageButtons::Ok : MessageButtons::YesNo);
    }
    QCOMPARE(player.updaterStarted(), updates);
    QCOMPARE(player.exitCodes, updates ? QList<int>{0} : QList<int>{});
    // The command must be gone from the field once taken, or the next tick would run the check
    // again. The timer has to be active afterwards too, so that later commands are still picked
    // up.
    QCOMPARE(player.page().fields.value({u"player"_s, u"detect"_s}), QString());
    QVERIFY(player.main().Timer1->isActive());
}

// The test class is declared in a .cpp file, so the moc output for its Q_OBJECT has to be included
// below the class.
QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"

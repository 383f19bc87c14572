// The hand-off between programs: the partner step of the start, the "/hwnd" switch and the
// texts of the mailbox, against a scripted mailbox.

#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/handoff.h"
#include "player/protocol/textbox.h"
#include "tests/support/playerfixture.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::PolledPlayer;
using test::StartedPlayer;

using Sent = QList<std::pair<qint64, QString>>;
// Test data columns are stored through Qt's meta-type system, so both list types are declared to
// it. The macro specializes a Qt template and therefore has to stand outside any namespace. A pair
// holds the handle a text was sent to and the text itself.
Q_DECLARE_METATYPE(Sent)
Q_DECLARE_METATYPE(QList<lyravo::PartnerWindow>)

namespace {

// The data rows below also spell this number out inside "SetPartner:4242", so the two have to
// change together.
constexpr qint64 kOwn = 4242; // the fake mailbox's own handle

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a matching _data slot
// once for each row. Tests that need a player build their own, so no state passes from one to the
// next.
class TestHandoff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsHwndSwitch_data();
    void readsHwndSwitch();
    void readsHandleOfSetPartner_data();
    void readsHandleOfSetPartner();
    void partnerStepAtStart_data();
    void partnerStepAtStart();
    void startRegistersSchemeBeforePartnerStep();
    void searchHandOffStartsHandler();
    void mailTexts_data();
    void mailTexts();
    void readyOnceThePageHasLoaded();
    void textArrivingWhileAnswering();
    void sameTextArrivingWhileAnswering();
    void floodOfTexts();
    void nothingAfterUnload();
};

// The switch is matched without regard to case, needs at least one blank after it, and takes only
// a whole word of digits from 1 to 2147483647. Whatever breaks one of these rules counts as no
// switch.
void TestHandoff::readsHwndSwitch_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<qint64>("handle"); // 0: no switch

    QTest::newRow("small letters") << u"/hwnd 123"_s << qint64(123);
    QTest::newRow("capitals and several blanks") << u"/HWND    123"_s << qint64(123);
    QTest::newRow("among other words") << u"-x /Hwnd 5 -y"_s << qint64(5);
    QTest::newRow("largest 32-bit handle") << u"/hwnd 2147483647"_s << qint64(2147483647);
    QTest::newRow("missing") << u"--verbose"_s << qint64(0);
    QTest::newRow("no blank after it") << u"/hwnd"_s << qint64(0);
    QTest::newRow("longer word") << u"/hwndx 5"_s << qint64(0);
    QTest::newRow("not a number") << u"/hwnd abc"_s << qint64(0);
    QTest::newRow("number then letters") << u"/hwnd 12ab"_s << qint64(0);
    QTest::newRow("negative") << u"/hwnd -5"_s << qint64(0);
    QTest::newRow("zero") << u"/hwnd 0"_s << qint64(0);
    QTest::newRow("beyond 32 bits") << u"/hwnd 99999999999"_s << qint64(0);
    QTest::newRow("tab is no blank") << u"/hwnd\t5"_s << qint64(0);
    QTest::newRow("blank at the end") << u"/hwnd "_s << qint64(0);
}

void TestHandoff::readsHwndSwitch() {
    QFETCH(QString, commandLine);
    QFETCH(qint64, handle);
    // An empty optional is folded into 0, the value that the rows use for "no switch".
    QCOMPARE(hwndSwitch(commandLine).value_or(0), handle);
}

// This reader is more lenient than the one for the switch: it skips leading blanks and stops at
// the first letter, so "42xyz" gives 42 here while "/hwnd 12ab" gives nothing. A sign or a number
// beyond 32 bits still gives 0.
void TestHandoff::readsHandleOfSetPartner_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("handle");
    QTest::newRow("number") << u"123"_s << qint64(123);
    QTest::newRow("leading blanks and trailing letters") << u"  42xyz"_s << qint64(42);
    QTest::newRow("no digits") << u"abc"_s << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("sign") << u"-5"_s << qint64(0);
    QTest::newRow("beyond 32 bits") << u"99999999999"_s << qint64(0);
}

void TestHandoff::readsHandleOfSetPartner() {
    QFETCH(QString, text);
    QTEST(handleFromText(text), "handle");
}

void TestHandoff::partnerStepAtStart_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QList<PartnerWindow>>("running");
    QTest::addColumn<qint64>("partner");
    QTest::addColumn<Sent>("sent");
    QTest::addColumn<bool>("propertySet");

    const QString setPartner = u"SetPartner:4242"_s;
    QTest::newRow("first player") << QString() << QList<PartnerWindow>() << qint64(0) << Sent()
                                  << true;
    // Only the first usable window is told: 777 becomes the partner and 888 receives nothing.
    QTest::newRow("second player finds the first")
        << QString() << QList<PartnerWindow>{{777, true, 1}, {888, true, 2}} << qint64(777)
        << Sent{{777, setPartner}} << true;
    // Handle 0 and the mailbox's own handle are passed over, which leaves 888 as the partner
    // although its flag is false.
    QTest::newRow("own property and empty ones skipped")
        << QString() << QList<PartnerWindow>{{0, true, 1}, {kOwn, false, 2}, {888, false, 3}}
        << qint64(888) << Sent{{888, setPartner}} << true;
    // A handle on the command line wins over the running windows: 777 is in the list, yet only 555
    // is contacted, and the property stays unset.
    QTest::newRow("started with /hwnd") << u"/HWND   555"_s << QList<PartnerWindow>{{777, true, 1}}
                                        << qint64(555) << Sent{{555, setPartner}} << false;
    // Any argument at all suppresses the search, even when no handle can be read from it, so 777
    // is neither adopted nor written to.
    QTest::newRow("/hwnd with no number")
        << u"/hwnd abc"_s << QList<PartnerWindow>{{777, true, 1}} << qint64(0) << Sent() << false;
    QTest::newRow("other arguments")
        << u"--x"_s << QList<PartnerWindow>{{777, true, 1}} << qint64(0) << Sent() << false;
}

void TestHandoff::partnerStepAtStart() {
    QFETCH(QString, commandLine);
    QFETCH(QList<PartnerWindow>, running);
    QFETCH(bool, propertySet);
    // The command line and the windows have to be in place before the partner step runs. That step
    // is over once the constructor returns, so they are set in the callback and not afterwards.
    StartedPlayer player({}, [&](StartedPlayer& p) {
        p.forms.commandLine = commandLine;
        p.platform.mailbox.windows = running;
    });
    QTEST(player.main().partnerHandle(), "partner");
    QTEST(player.platform.mailbox.sent, "sent");
    QCOMPARE(player.platform.mailbox.property, propertySet ? kOwn : 0);
    QVERIFY(!player.platform.mailbox.ready);
}

// Every start registers the scheme anew, pointing at the handler of this program folder.
void TestHandoff::startRegistersSchemeBeforePartnerStep() {
    // Starts at -1, which no size can equal, so the last comparison also fails if nothing was ever
    // sent.
    qsizetype registeredAtSend = -1;
    StartedPlayer player({}, [&](StartedPlayer& p) {
        p.platform.mailbox.windows = {{777, true, 1}};
        p.platform.mailbox.onSend = [&](qint64, const QString&) {
            registeredAtSend = p.platform.registry.operations.size();
            return true;
        };
    });
    const QStringList& operations = player.platform.registry.operations;
    QCOMPARE(operations.last(), u"scheme lyravo -> "_s + player.folder.path() + u"/lprotocol"_s);
    // Equal counts mean that no registry operation came after the text to 777; the scheme, being
    // the last operation, was therefore in place before the partner heard of this player.
    QCOMPARE(registeredAtSend, operations.size());
}

void TestHandoff::searchHandOffStartsHandler() {
    test::TestProgramFolder folder;
    test::FakeShell shell;
    QVERIFY(startSearchHandOff(shell, u"two words"_s));
    QCOMPARE(shell.started.size(), 1);
    QCOMPARE(shell.started[0].program, folder.path() + u"/lprotocol"_s);
    // The blank between the words stays as it is, and the whole URL travels as a single argument.
    QCOMPARE(shell.started[0].arguments, QStringList{u"lyravo:search/two words"_s});
}

// The verb ends at the first colon and is matched without regard to case. SetPartner stores the
// handle and answers with the full text behind "Confirmed:". A confirmation is never answered
// itself, or two players would go on confirming each other.
void TestHandoff::mailTexts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("partner");
    QTest::addColumn<Sent>("sent");
    QTest::addColumn<QStringList>("calls");

    QTest::newRow("SetPartner") << u"SetPartner:777"_s << qint64(777)
                                << Sent{{777, u"Confirmed:SetPartner:777"_s}} << QStringList();
    QTest::newRow("setpartner in small letters, text echoed as it came")
        << u"setpartner:  778x"_s << qint64(778) << Sent{{778, u"Confirmed:setpartner:  778x"_s}}
        << QStringList();
    // The old partner is replaced by 0 and the answer is still sent, addressed to that 0.
    QTest::newRow("SetPartner without a number")
        << u"SetPartner:abc"_s << qint64(0) << Sent{{0, u"Confirmed:SetPartner:abc"_s}}
        << QStringList();
    QTest::newRow("misc carries out the URL")
        << u"misc:lyravo:controls/pause"_s << qint64(0) << Sent() << QStringList{u"pause()"_s};
    QTest::newRow("MISC in capitals")
        << u"MISC:lyravo:volume/5"_s << qint64(0) << Sent() << QStringList{u"setVolume('5')"_s};
    QTest::newRow("Confirmed without a verb")
        << u"Confirmed:SetPartner:4242"_s << qint64(0) << Sent() << QStringList();
    QTest::newRow("Confirmed with a URL")
        << u"Confirmed:lyravo:controls/stop"_s << qint64(0) << Sent() << QStringList{u"stop()"_s};
    QTest::newRow("no colon") << u"lyravo"_s << qint64(0) << Sent() << QStringList();
    QTest::newRow("unknown verb") << u"eject:lyravo:controls/play"_s << qint64(0) << Sent()
                                  << QStringList();
    // The literal keeps its length, so the leading null character is part of the text and does not
    // end it.
    QTest::newRow("garbage") << u"\u0000\uFFFD:\u00FF"_s << qint64(0) << Sent() << QStringList();
}

void TestHandoff::mailTexts() {
    QFETCH(QString, text);
    PolledPlayer player;
    // The count taken here separates the scripts of the text under test from those already run.
    const qsizetype before = player.page().scripts.size();
    player.platform.mailbox.receive(text);
    QTEST(player.main().partnerHandle(), "partner");
    QTEST(player.platform.mailbox.sent, "sent");
    QTEST(player.page().scripts.mid(before), "calls");
    QVERIFY(player.main().txtComm->text().isEmpty());
    QVERIFY(player.main().Text2->text().isEmpty());
}

void TestHandoff::readyOnceThePageHasLoaded() {
    StartedPlayer player;
    QVERIFY(!player.platform.mailbox.ready);
    player.completePage();
    QVERIFY(player.platform.mailbox.ready);
}

// The partner's own text arrives while this player waits for its answer to "SetPartner:".
void TestHandoff::textArrivingWhileAnswering() {
    PolledPlayer player;
    test::FakeMailbox& mailbox = player.platform.mailbox;
    // The callback runs inside the sending of the confirmation, so the second text is handled
    // while the first is still in progress. Neither may disturb the other: the script runs, 777
    // stays the partner and the box ends up empty.
    mailbox.onSend = [&](qint64, const QString&) {
        mailbox.receive(u"misc:lyravo:controls/forward"_s);
        return true;
    };
    mailbox.receive(u"SetPartner:777"_s);
    QCOMPARE(player.page().scripts.last(), u"getNextPlaylist()"_s);
    QCOMPARE(player.main().partnerHandle(), qint64(777));
    QVERIFY(player.main().txtComm->text().isEmpty());
}

void TestHandoff::sameTextArrivingWhileAnswering() {
    PolledPlayer player;
    test::FakeMailbox& mailbox = player.platform.mailbox;
    int depth = 0;
    mailbox.onSend = [&](qint64, const QString&) {
        // Every SetPartner text triggers another send and so this callback again; without the
        // depth check the two would recurse without end. The outer text and the nested one are
        // each answered, which makes two sent texts.
        if (++depth == 1)
            mailbox.receive(u"SetPartner:777"_s);
        return true;
    };
    mailbox.receive(u"SetPartner:777"_s);
    QCOMPARE(mailbox.sent.size(), 2);
}

void TestHandoff::floodOfTexts() {
    PolledPlayer player;
    const qsizetype before = player.page().scripts.size();
    for (int i = 0; i < 1000; ++i)
        player.platform.mailbox.receive(u"misc:lyravo:controls/play"_s);
    // Identical texts in a row are not merged: each of the 1000 runs its own script.
    QCOMPARE(player.page().scripts.size() - before, 1000);
    player.platform.mailbox.receive(u"misc:lyravo:controls/stop"_s);
    QCOMPARE(player.page().scripts.last(), u"stop()"_s);
}

void TestHandoff::nothingAfterUnload() {
    PolledPlayer player;
    QCOMPARE(player.platform.mailbox.property, kOwn);
    player.forms.unload(u"frmMain");
    QCOMPARE(player.platform.mailbox.property, 0);
    // A text sent now is refused, so its sender takes it elsewhere instead of losing it.
    QVERIFY(!player.platform.mailbox.receiving);
    const qsizetype before = player.page().scripts.size();
    // The text is pushed in regardless of the refusal, to show that no handler is left that would
    // run a script.
    player.platform.mailbox.receive(u"misc:lyravo:controls/play"_s);
    QCOMPARE(player.page().scripts.size(), before);
}

QTEST_MAIN(TestHandoff)
#include "tst_handoff.moc"

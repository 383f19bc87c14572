// The protocol handler's hand-off: which player gets the link, and when the handler starts one.

#include "lprotocol/linkhandoff.h"
#include "tests/support/fakemailbox.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// The scripted start returns this id, and the scripted running check accepts no other. A listed
// window carrying it as its third value stands for the started player.
constexpr qint64 kStartedId = 321;

// A handler whose player start is scripted; `started` counts the starts.
struct Handler {
    test::FakeMailbox mailbox;
    int started = 0;
    bool startWorks = true;
    bool playerRuns = true;
    std::chrono::milliseconds timeout{2000};

    QString deliver(const QString& link = u"lyravo:controls/play"_s) {
        // The first callback starts the player and gives its id, or nothing when the start fails;
        // a failed start is counted too. The second tells whether the player with that id still
        // runs.
        LinkHandOff handOff(mailbox, {[this]() -> std::optional<qint64> {
                                          ++started;
                                          if (!startWorks)
                                              return std::nullopt;
                                          return kStartedId;
                                      },
                                      [this](qint64 id) { return id == kStartedId && playerRuns; },
                                      timeout, std::chrono::milliseconds(1)});
        // An empty string means the link was delivered; otherwise the text is the reason it was
        // not.
        return handOff.deliver(link);
    }
};

using Sent = QList<std::pair<qint64, QString>>;

} // namespace

class TestLinkHandOff : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstReadyPlayerGetsTheLink();
    void nextPlayerWhenOneRefuses();
    void startsPlayerAndWaitsForItsPage();
    void waitsForPlayerThatIsStarting();
    void startFailureIsReported();
    void playerEndingDuringStartIsReported();
    void pageThatNeverLoadsTimesOut();
};

void TestLinkHandOff::firstReadyPlayerGetsTheLink() {
    Handler handler;
    // The second value tells whether the window's page is ready. 11 is passed over, 22 gets the
    // link, and 33 is not tried although it is ready as well.
    handler.mailbox.windows = {{11, false, 1}, {22, true, 2}, {33, true, 3}};
    QCOMPARE(handler.deliver(u"lyravo:search/a b"_s), QString());
    QCOMPARE(handler.mailbox.sent, (Sent{{22, u"misc:lyravo:search/a b"_s}}));
    QCOMPARE(handler.started, 0);
}

void TestLinkHandOff::nextPlayerWhenOneRefuses() {
    Handler handler;
    handler.mailbox.windows = {{22, true, 2}, {33, true, 3}};
    // Window 22 refuses and 33 accepts. The mailbox records both attempts, so two entries are
    // expected with 33 last.
    handler.mailbox.onSend = [](qint64 handle, const QString&) { return handle == 33; };
    QCOMPARE(handler.deliver(), QString());
    QCOMPARE(handler.mailbox.sent.size(), 2);
    QCOMPARE(handler.mailbox.sent.last().first, 33);
    QCOMPARE(handler.started, 0);
}

// No player runs: one is started, its property appears, and the link waits for its page.
void TestLinkHandOff::startsPlayerAndWaitsForItsPage() {
    Handler handler;
    // The list is empty until the start. After that the window is there but not ready while the
    // listings counter is below 5, so a link sent as soon as the window appears would come too
    // early.
    handler.mailbox.onList = [&]() -> QList<PartnerWindow> {
        if (handler.started == 0)
            return {};
        if (handler.mailbox.listings < 5)
            return {{44, false, kStartedId}};
        return {{44, true, kStartedId}};
    };
    QCOMPARE(handler.deliver(), QString());
    QCOMPARE(handler.started, 1);
    QCOMPARE(handler.mailbox.sent, (Sent{{44, u"misc:lyravo:controls/play"_s}}));
}

// Another program's start is under way: the handler waits for it instead of starting one more.
void TestLinkHandOff::waitsForPlayerThatIsStarting() {
    Handler handler;
    handler.mailbox.onList = [&]() -> QList<PartnerWindow> {
        // The window is listed from the beginning, unready at first, under an id other than
        // kStartedId. Its presence alone must hold back a start.
        return {{55, handler.mailbox.listings > 3, 9}};
    };
    QCOMPARE(handler.deliver(), QString());
    QCOMPARE(handler.started, 0);
    QCOMPARE(handler.mailbox.sent.size(), 1);
}

void TestLinkHandOff::startFailureIsReported() {
    Handler handler;
    handler.startWorks = false;
    // One start is expected: a failure is reported at once and not tried again.
    QCOMPARE(handler.deliver(), u"cannot start the player"_s);
    QCOMPARE(handler.started, 1);
}

void TestLinkHandOff::playerEndingDuringStartIsReported() {
    Handler handler;
    // The start succeeds, but the running check says no and no window is ever listed. The message
    // must name the ended player, not the timeout.
    handler.playerRuns = false;
    QCOMPARE(handler.deliver(), u"the player ended before its page had loaded"_s);
    QCOMPARE(handler.started, 1);
    QVERIFY(handler.mailbox.sent.isEmpty());
}

void TestLinkHandOff::pageThatNeverLoadsTimesOut() {
    Handler handler;
    // Shorter than the usual 2000 ms because this test has to wait the whole time out: window 66
    // stays unready throughout.
    handler.timeout = std::chrono::milliseconds(50);
    handler.mailbox.windows = {{66, false, 7}};
    QCOMPARE(handler.deliver(), u"no player had its page loaded in time"_s);
    QVERIFY(handler.mailbox.sent.isEmpty());
}

QTEST_GUILESS_MAIN(TestLinkHandOff)
#include "tst_linkhandoff.moc"

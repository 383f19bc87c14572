// Keeping the screen on over a private session bus (the test runs under dbus-run-session),
// against a fake desktop that offers org.freedesktop.ScreenSaver at either of its paths, the
// portal's Inhibit, both, a screen saver that refuses, or nothing at all; and with no bus.

#include "platform/dbusscreensaver.h"
#include "tests/support/fakescreensaverservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::FakeScreenSaverService;
using Offer = FakeScreenSaverService::Offer;
using Offers = QList<Offer>;

namespace {

// The application name and the reason have to reach the desktop unchanged, as the expected log
// lines below contain both.
const QString kApplication = u"Lyravo Player"_s;
const QString kReason = u"Playing a video"_s;
const QString kInhibit = u"Inhibit Lyravo Player: Playing a video"_s;
const QString kRefused = u"Refused Lyravo Player: Playing a video"_s;
// The portal's line carries the reason but no application name.
const QString kPortalInhibit = u"Portal Inhibit '' flags 8: Playing a video"_s;

// The requests are numbered from 1 for each fake desktop, so the second inhibition through the
// portal is closed as lyravo2.
QString closeRequest(int number) {
    return u"Close /org/freedesktop/portal/desktop/request/lyravo"_s + QString::number(number);
}

// Lets the asynchronous calls and their answers go through.
void settle() {
    // About 200 ms in all, with the event loop running. QTRY_COMPARE stops at the first match, so
    // a surplus call that comes later is noticed only after a wait like this.
    for (int i = 0; i < 10; ++i)
        QTest::qWait(20);
}

} // namespace

class TestDBusScreenSaver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before the other slots, and a failure here skips them all.
    void initTestCase();
    void inhibitsOnceAndReleasesEachTime_data();
    void inhibitsOnceAndReleasesEachTime();
    void releasedBeforeAnAnswer_data();
    void releasedBeforeAnAnswer();
    void releasedWhileTheAnswerIsOnItsWay_data();
    void releasedWhileTheAnswerIsOnItsWay();
    void endReleases_data();
    void endReleases();
    void nothingOfferedDoesNothing();
    void noBusDoesNothing();
};

void TestDBusScreenSaver::initTestCase() {
    // Without a bus the other tests would fail one by one with less telling messages.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
}

// Each row expects two full rounds of inhibit and release, in the order the desktop receives them.
void TestDBusScreenSaver::inhibitsOnceAndReleasesEachTime_data() {
    QTest::addColumn<Offers>("offers");
    QTest::addColumn<QStringList>("calls");
    // The fake hands out 41 and then 42, so the second release has to give back the new number and
    // not the first one again.
    const QStringList screenSaver{kInhibit, u"UnInhibit 41"_s, kInhibit, u"UnInhibit 42"_s};
    QTest::newRow("screen saver, freedesktop path") << Offers{Offer::ScreenSaver} << screenSaver;
    QTest::newRow("screen saver, short path") << Offers{Offer::ScreenSaverShortPath} << screenSaver;
    QTest::newRow("portal only") << Offers{Offer::Portal}
                                 << QStringList{kPortalInhibit, closeRequest(1), kPortalInhibit,
                                                closeRequest(2)};
    // The portal stands first in the list, yet the screen saver is expected to get the calls.
    QTest::newRow("both: the screen saver is asked")
        << Offers{Offer::Portal, Offer::ScreenSaver} << screenSaver;
    // The refusal isn't remembered: the second round asks the screen saver again before turning to
    // the portal.
    QTest::newRow("the screen saver refuses: the portal")
        << Offers{Offer::RefusingScreenSaver, Offer::Portal}
        << QStringList{kRefused, kPortalInhibit, closeRequest(1),
                       kRefused, kPortalInhibit, closeRequest(2)};
}

void TestDBusScreenSaver::inhibitsOnceAndReleasesEachTime() {
    QFETCH(Offers, offers);
    QFETCH(QStringList, calls);
    FakeScreenSaverService desktop(offers);
    {
        DBusScreenSaver saver(QDBusConnection::sessionBus(), kApplication);
        saver.inhibit(kReason);
        // Comes before the first call is answered and must not send a second one.
        saver.inhibit(kReason);
        QTRY_COMPARE(desktop.held(), 1);
        settle();
        // Asked again while the inhibition is held: still no new call. The three requests so far
        // make one line in the log.
        saver.inhibit(kReason);
        saver.release();
        QTRY_COMPARE(desktop.held(), 0);
        // With nothing held, a second release sends nothing.
        saver.release();
        saver.inhibit(kReason);
        QTRY_COMPARE(desktop.held(), 1);
        saver.release();
        QTRY_COMPARE(desktop.held(), 0);
        settle();
    }
    // The saver has ended with nothing held, so its destructor must not add a call. Waiting here
    // lets such a call show before the lists are compared.
    settle();
    QCOMPARE(desktop.calls, calls);
}

// Released at once, before any answer: what was already asked for is given back as it comes;
// a screen saver's failure then ends the asking, the portal is not tried.
void TestDBusScreenSaver::releasedBeforeAnAnswer_data() {
    QTest::addColumn<Offers>("offers");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("screen saver") << Offers{Offer::ScreenSaver}
                                  << QStringList{kInhibit, u"UnInhibit 41"_s};
    // No call at all: the portal's turn comes after the screen saver's failure has been answered,
    // and by then the release has ended the asking.
    QTest::newRow("portal only") << Offers{Offer::Portal} << QStringList{};
    QTest::newRow("the screen saver refuses")
        << Offers{Offer::RefusingScreenSaver, Offer::Portal} << QStringList{kRefused};
}

void TestDBusScreenSaver::releasedBeforeAnAnswer() {
    QFETCH(Offers, offers);
    QFETCH(QStringList, calls);
    FakeScreenSaverService desktop(offers);
    DBusScreenSaver saver(QDBusConnection::sessionBus(), kApplication);
    saver.inhibit(kReason);
    saver.release();
    // For the row without calls this holds at once, so the wait below is what gives a wrong call
    // time to arrive.
    QTRY_COMPARE(desktop.calls.size(), calls.size());
    settle();
    QCOMPARE(desktop.calls, calls);
    QCOMPARE(desktop.held(), 0);
}

// Released while the desktop holds back its answer to Inhibit: the inhibition is given back
// as soon as it arrives, and never kept.
void TestDBusScreenSaver::releasedWhileTheAnswerIsOnItsWay_data() {
    QTest::addColumn<Offers>("offers");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("screen saver") << Offers{Offer::ScreenSaverShortPath}
                                  << QStringList{kInhibit, u"UnInhibit 41"_s};
    QTest::newRow("portal only") << Offers{Offer::Portal}
                                 << QStringList{kPortalInhibit, closeRequest(1)};
    // The answer held back here is the portal's. Had the refusal been held back, the release would
    // have ended the asking before the portal was reached.
    QTest::newRow("the screen saver refuses")
        << Offers{Offer::RefusingScreenSaver, Offer::Portal}
        << QStringList{kRefused, kPortalInhibit, closeRequest(1)};
}

void TestDBusScreenSaver::releasedWhileTheAnswerIsOnItsWay() {
    QFETCH(Offers, offers);
    QFETCH(QStringList, calls);
    FakeScreenSaverService desktop(offers);
    // Has to be set before inhibit, or the answer could go out at once.
    desktop.delayAnswers = true;
    DBusScreenSaver saver(QDBusConnection::sessionBus(), kApplication);
    saver.inhibit(kReason);
    // Makes sure the call has reached the desktop. A release before that would repeat the case of
    // releasedBeforeAnAnswer.
    QTRY_COMPARE(desktop.delayedAnswers(), 1);
    saver.release();
    // A second release while the answer is pending must not give the inhibition back twice.
    saver.release();
    // Now the answer arrives at a saver that no longer wants it, and one UnInhibit or Close has to
    // follow.
    desktop.answerInhibits();
    QTRY_COMPARE(desktop.calls.size(), calls.size());
    settle();
    QCOMPARE(desktop.calls, calls);
    QCOMPARE(desktop.held(), 0);
}

// One row for each way of giving back: by number to the screen saver, by closing the request at
// the portal.
void TestDBusScreenSaver::endReleases_data() {
    QTest::addColumn<Offers>("offers");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("screen saver") << Offers{Offer::ScreenSaverShortPath}
                                  << QStringList{kInhibit, u"UnInhibit 41"_s};
    QTest::newRow("portal") << Offers{Offer::Portal}
                            << QStringList{kPortalInhibit, closeRequest(1)};
}

// The program's end gives the inhibition back.
void TestDBusScreenSaver::endReleases() {
    QFETCH(Offers, offers);
    QFETCH(QStringList, calls);
    FakeScreenSaverService desktop(offers);
    {
        DBusScreenSaver saver(QDBusConnection::sessionBus(), kApplication);
        saver.inhibit(kReason);
        // Waits for the grant, so the destructor meets an inhibition that is held and not one
        // still being asked for.
        QTRY_COMPARE(desktop.held(), 1);
    }
    // The saver is gone by now and release was not called, so the destructor must have sent the
    // request.
    QTRY_COMPARE(desktop.held(), 0);
    QCOMPARE(desktop.calls, calls);
}

// Neither service: nothing is held and nothing waits; one that comes later is used.
void TestDBusScreenSaver::nothingOfferedDoesNothing() {
    auto* bus = QDBusConnection::sessionBus().interface();
    // Both names must be free. A fake desktop left over from an earlier test would answer the
    // calls below.
    QVERIFY(!bus->isServiceRegistered(u"org.freedesktop.ScreenSaver"_s));
    QVERIFY(!bus->isServiceRegistered(u"org.freedesktop.portal.Desktop"_s));
    DBusScreenSaver saver(QDBusConnection::sessionBus(), kApplication);
    saver.inhibit(kReason);
    // Time for the failed calls to be answered, so the release below comes after the failure, and
    // the one after it before any answer.
    settle();
    saver.release();
    saver.inhibit(kReason);
    saver.release();
    settle();

    // The same saver goes on: its earlier failures must not keep it from asking again once a
    // desktop is there.
    FakeScreenSaverService desktop({Offer::Portal});
    saver.inhibit(kReason);
    QTRY_COMPARE(desktop.held(), 1);
    saver.release();
    QTRY_COMPARE(desktop.held(), 0);
}

void TestDBusScreenSaver::noBusDoesNothing() {
    // A name that was not connected before gives a QDBusConnection that isn't connected.
    DBusScreenSaver saver(QDBusConnection(u"no such connection"_s), kApplication);
    saver.inhibit(kReason);
    saver.release();
    // Left without a release, so the destructor too runs with no bus. The test has no comparisons:
    // it passes when all these calls return.
    saver.inhibit(kReason);
}

// The D-Bus answers need an event loop but no display, which a QCoreApplication provides.
QTEST_GUILESS_MAIN(TestDBusScreenSaver)
#include "tst_dbusscreensaver.moc"

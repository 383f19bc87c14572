// The player keeps the screen on through the desktop itself: the screen keeper with the real
// D-Bus screen saver, on a private session bus (the test runs under dbus-run-session), against
// a fake desktop offering org.freedesktop.ScreenSaver or the portal's Inhibit. After each step
// the desktop holds an inhibition exactly while a video plays; without a bus nothing happens.

#include "platform/dbusscreensaver.h"
#include "player/screenkeeper.h"
#include "tests/support/fakescreensaverservice.h"
#include "tests/support/screenkeepersteps.h"

#include <QDBusConnection>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::FakeScreenSaverService;
using Offer = FakeScreenSaverService::Offer;
using Offers = QList<Offer>;

namespace {

const QString kApplication = u"Lyravo Player"_s;

// How often the desktop is called for a run of held counts starting from none.
int changes(const QList<int>& held) {
    int count = 0;
    int last = 0;
    for (int now : held) {
        count += now != last ? 1 : 0;
        last = now;
    }
    return count;
}

void settle() {
    for (int i = 0; i < 10; ++i)
        QTest::qWait(20);
}

} // namespace

class TestScreenKeeperDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void heldWhileAVideoPlays_data();
    void heldWhileAVideoPlays();
    void noBusNoHarm();
};

void TestScreenKeeperDesktop::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
}

void TestScreenKeeperDesktop::heldWhileAVideoPlays_data() {
    QTest::addColumn<Offers>("offers");
    QTest::addColumn<QStringList>("steps"); // as screenKeeperStep takes them, or "end"
    QTest::addColumn<QList<int>>("held");   // inhibitions the desktop holds after each step

    const QString video = u"playmode youtube240"_s;
    const struct {
        const char* name;
        QStringList steps;
        QList<int> held;
    } runs[] = {
        {"pause, play again, stop",
         {video, u"play"_s, u"pause"_s, u"play"_s, u"stop"_s},
         {1, 1, 0, 1, 0}},
        {"audio", {video, u"playmode asx"_s, u"play"_s}, {1, 0, 0}},
        {"page left", {u"play"_s, video, u"navigate"_s}, {0, 1, 0}},
        {"main window unloaded", {video, u"close"_s}, {1, 0}},
        {"player ends", {video, u"end"_s}, {1, 0}},
    };
    for (const auto& [desktop, offers] : {std::pair{"screen saver", Offers{Offer::ScreenSaver}},
                                          std::pair{"portal", Offers{Offer::Portal}}}) {
        for (const auto& run : runs)
            QTest::addRow("%s: %s", desktop, run.name) << offers << run.steps << run.held;
    }
    QTest::newRow("nothing offered")
        << Offers{} << QStringList{video, u"play"_s, u"pause"_s, u"play"_s, u"close"_s}
        << QList<int>{0, 0, 0, 0, 0};
}

void TestScreenKeeperDesktop::heldWhileAVideoPlays() {
    QFETCH(Offers, offers);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, held);
    FakeScreenSaverService desktop(offers);
    DBusScreenSaver saver(QDBusConnection::sessionBus(), kApplication);
    auto player = std::make_unique<test::PolledPlayer>();
    // Owned here, ended before the player's forms, its parent.
    auto keeper = std::make_unique<ScreenKeeper>(player->forms, saver);

    for (qsizetype i = 0; i < steps.size(); ++i) {
        if (steps[i] == u"end") {
            keeper.reset();
            player.reset();
        } else {
            test::screenKeeperStep(*player, steps[i]);
        }
        QTRY_COMPARE(desktop.held(), held[i]);
    }
    settle();
    QCOMPARE(desktop.calls.size(), changes(held));
}

void TestScreenKeeperDesktop::noBusNoHarm() {
    DBusScreenSaver saver(QDBusConnection(u"no such connection"_s), kApplication);
    test::PolledPlayer player;
    ScreenKeeper keeper(player.forms, saver);
    for (const QString& what : {u"playmode youtube240"_s, u"play"_s, u"pause"_s, u"play"_s,
                                u"navigate"_s, u"play"_s, u"close"_s})
        test::screenKeeperStep(player, what);
}

QTEST_MAIN(TestScreenKeeperDesktop)
#include "tst_screenkeeper_desktop.moc"

// The screen saver's inhibition on a private session bus (the test runs under
// dbus-run-session), against a fake org.freedesktop.ScreenSaver at either of the paths
// desktops use, and with no service at all.

#include "platform/dbusscreensaver.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

constexpr uint kFirstCookie = 41;

// The desktop's side, on a connection of its own: records the calls, hands out cookies.
class FakeScreenSaverService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason) {
        calls.append(u"Inhibit "_s + application + u": "_s + reason);
        return nextCookie_++;
    }
    void UnInhibit(uint cookie) { calls.append(u"UnInhibit "_s + QString::number(cookie)); }

private:
    uint nextCookie_ = kFirstCookie;
};

QDBusConnection desktop() {
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"desktop"_s);
}

// Lets the asynchronous calls and their answers go through.
void settle() {
    for (int i = 0; i < 10; ++i)
        QTest::qWait(20);
}

} // namespace

class TestDBusScreenSaver : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void inhibitsOnceAndReleasesEachTime_data();
    void inhibitsOnceAndReleasesEachTime();
    void releaseWhileAskingGivesTheCookieBack();
    void missingServiceDoesNothing();
    void noBusDoesNothing();
    void endReleases();
};

void TestDBusScreenSaver::initTestCase() {
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "runs under dbus-run-session");
}

void TestDBusScreenSaver::inhibitsOnceAndReleasesEachTime_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("freedesktop path") << u"/org/freedesktop/ScreenSaver"_s;
    QTest::newRow("short path") << u"/ScreenSaver"_s;
}

void TestDBusScreenSaver::inhibitsOnceAndReleasesEachTime() {
    QFETCH(QString, path);
    FakeScreenSaverService service;
    QDBusConnection bus = desktop();
    QVERIFY(bus.registerObject(path, &service, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(u"org.freedesktop.ScreenSaver"_s));

    {
        DBusScreenSaver saver(QDBusConnection::sessionBus(), u"Lyravo Player"_s);
        saver.inhibit(u"Playing a video"_s);
        saver.inhibit(u"Playing a video"_s);
        QTRY_COMPARE(service.calls.size(), 1);
        settle();
        saver.inhibit(u"Playing a video"_s);
        saver.release();
        QTRY_COMPARE(service.calls.size(), 2);
        saver.release();
        saver.inhibit(u"Playing a video"_s);
        QTRY_COMPARE(service.calls.size(), 3);
        saver.release();
        QTRY_COMPARE(service.calls.size(), 4);
        settle();
    }
    QCOMPARE(service.calls,
             (QStringList{u"Inhibit Lyravo Player: Playing a video"_s, u"UnInhibit 41"_s,
                          u"Inhibit Lyravo Player: Playing a video"_s, u"UnInhibit 42"_s}));
    bus.unregisterService(u"org.freedesktop.ScreenSaver"_s);
    bus.unregisterObject(path);
}

void TestDBusScreenSaver::releaseWhileAskingGivesTheCookieBack() {
    FakeScreenSaverService service;
    QDBusConnection bus = desktop();
    QVERIFY(bus.registerObject(u"/org/freedesktop/ScreenSaver"_s, &service,
                               QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(u"org.freedesktop.ScreenSaver"_s));
    DBusScreenSaver saver(QDBusConnection::sessionBus(), u"Lyravo Player"_s);
    saver.inhibit(u"Playing a video"_s);
    saver.release();
    QTRY_COMPARE(service.calls.size(), 2);
    QCOMPARE(service.calls.last(), u"UnInhibit 41"_s);
    bus.unregisterService(u"org.freedesktop.ScreenSaver"_s);
    bus.unregisterObject(u"/org/freedesktop/ScreenSaver"_s);
}

void TestDBusScreenSaver::missingServiceDoesNothing() {
    QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(
        u"org.freedesktop.ScreenSaver"_s));
    DBusScreenSaver saver(QDBusConnection::sessionBus(), u"Lyravo Player"_s);
    saver.inhibit(u"Playing a video"_s);
    settle();
    saver.release();
    saver.inhibit(u"Playing a video"_s);
    saver.release();
    settle();
}

void TestDBusScreenSaver::noBusDoesNothing() {
    DBusScreenSaver saver(QDBusConnection(u"no such connection"_s), u"Lyravo Player"_s);
    saver.inhibit(u"Playing a video"_s);
    saver.release();
}

// The program's end returns the cookie.
void TestDBusScreenSaver::endReleases() {
    FakeScreenSaverService service;
    QDBusConnection bus = desktop();
    QVERIFY(bus.registerObject(u"/ScreenSaver"_s, &service, QDBusConnection::ExportAllSlots));
    QVERIFY(bus.registerService(u"org.freedesktop.ScreenSaver"_s));
    {
        DBusScreenSaver saver(QDBusConnection::sessionBus(), u"Lyravo Player"_s);
        saver.inhibit(u"Playing a video"_s);
        QTRY_COMPARE(service.calls.size(), 1);
        settle();
    }
    QTRY_COMPARE(service.calls.size(), 2);
    QCOMPARE(service.calls.last(), u"UnInhibit 41"_s);
    bus.unregisterService(u"org.freedesktop.ScreenSaver"_s);
    bus.unregisterObject(u"/ScreenSaver"_s);
}

QTEST_GUILESS_MAIN(TestDBusScreenSaver)
#include "tst_dbusscreensaver.moc"

// The MPRIS2 object on a private session bus (the test runs under dbus-run-session): its
// names, the methods and properties a desktop's media controls use, the PropertiesChanged
// signals, and calls with wrong types or values.

#include "platform/mprismediacontrols.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lyravo;
using Playback = MediaControls::Playback;

namespace {

// Kept as QString because the message and connection calls below take their names in that type.
const QString kService = mpris::kServiceName.toString();
const QString kPath = mpris::kObjectPath.toString();
const QString kRoot = mpris::kRootInterface.toString();
const QString kPlayer = mpris::kPlayerInterface.toString();
const QString kProperties = u"org.freedesktop.DBus.Properties"_s;

// The other side: a connection of its own, as playerctl or a panel applet has.
QDBusConnection client() {
    // connectToBus() hands back the existing connection when the name is already in use, so
    // repeated calls share one connection. It is separate from sessionBus(), where the tested
    // object lives, so calls and signals really cross the bus.
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"client"_s);
}

// Sends one method call to the object under its main name and returns whatever comes back. A
// refused call comes back as a message of type ErrorMessage, so callers check the type themselves.
QDBusMessage call(const QString& interface, const QString& method,
                  const QVariantList& arguments = {}) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, method);
    message.setArguments(arguments);
    // The object answers on this thread: wait with the events running.
    return client().call(message, QDBus::BlockWithGui);
}

// Reads a property the way a desktop does, through Get of the standard properties interface. An
// error reply turns into an invalid QVariant, which then converts to an empty text, false or 0.
QVariant busProperty(const QString& interface, const QString& name) {
    const QDBusMessage reply = call(kProperties, u"Get"_s, {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    // Get wraps its result in a D-Bus variant, so the QDBusVariant has to be opened to reach the
    // value.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

// A map nested in a variant reaches the client as a QDBusArgument that is still to be decoded,
// while a value that is already a map needs only toMap(). Both cases end as the same plain map,
// and an invalid value gives an empty one.
QVariantMap metadataOf(const QVariant& value) {
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

// Collects the PropertiesChanged signals of the object as the client receives them.
class ChangeListener : public QObject {
    Q_OBJECT
public:
    // The slot takes the whole QDBusMessage, so Qt D-Bus passes the signal on with its arguments
    // as they came and changed() picks them apart.
    ChangeListener() {
        client().connect(kService, kPath, kProperties, u"PropertiesChanged"_s, this,
                         SLOT(changed(QDBusMessage)));
    }
    // The changed properties of each signal, in order.
    QList<QVariantMap> changes;
    // Filled in step with changes: the entry at an index names the interface whose properties
    // changed in the map at that index.
    QStringList interfaces;

Q_SIGNALS:
    // Emitted after both lists have grown, so a test that has waited for the nth signal can read
    // its entry with last().
    void received();

public Q_SLOTS:
    // The signal carries the interface name, the map of changed values and a list of invalidated
    // names; the first two are recorded.
    void changed(const QDBusMessage& message) {
        interfaces.append(message.arguments().value(0).toString());
        changes.append(qdbus_cast<QVariantMap>(message.arguments().value(1)));
        Q_EMIT received();
    }
};

} // namespace

// Every test gets a new MprisMediaControls from init(), so each starts with playback stopped, full
// volume and no title, and nothing published by one test reaches the next.
class TestMprisMediaControls : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void secondPlayerTakesInstanceName();
    void withoutBusItStaysSilent();
    void rootProperties();
    void methodsBecomeRequests_data();
    void methodsBecomeRequests();
    void volumeIsClampedOrRefused_data();
    void volumeIsClampedOrRefused();
    void wrongTypesAreRefusedByTheBus_data();
    void wrongTypesAreRefusedByTheBus();
    void publishedValuesAreReadAndAnnounced();
    void unchangedValuesAreNotAnnouncedAgain();
    void floodOfPlayPauseArrivesWhole();

private:
    std::unique_ptr<MprisMediaControls> controls_;
};

void TestMprisMediaControls::initTestCase() {
    // A failure here makes Qt Test skip the remaining tests, which could do nothing without a bus.
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
}

void TestMprisMediaControls::init() {
    controls_ = std::make_unique<MprisMediaControls>(QDBusConnection::sessionBus(), u"lyravo"_s);
    QVERIFY(controls_->start());
    // The plain name is granted only while nobody else owns it. This holds between tests because
    // cleanup() waits for its release.
    QCOMPARE(controls_->serviceName(), kService);
}

void TestMprisMediaControls::cleanup() {
    controls_.reset();
    // Waits until the bus itself reports the name as free. Without this the next init() could find
    // it still taken and end up with an instance name.
    QTRY_VERIFY(!client().interface()->isServiceRegistered(kService).value());
}

void TestMprisMediaControls::secondPlayerTakesInstanceName() {
    // Bus names belong to connections, so the second player needs its own connection to compete
    // for the name as another program would.
    const QDBusConnection second =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"second player"_s);
    MprisMediaControls other(second, u"lyravo"_s);
    QVERIFY(other.start());
    // The fallback name ends in the process id: with id 4321 it is the main name followed by
    // ".instance4321".
    const QString instance =
        kService + u".instance"_s + QString::number(QCoreApplication::applicationPid());
    QCOMPARE(other.serviceName(), instance);
    QVERIFY(client().interface()->isServiceRegistered(instance).value());
    // The first keeps its name.
    QCOMPARE(busProperty(kRoot, u"Identity"_s).toString(), u"Lyravo Player"_s);
}

void TestMprisMediaControls::withoutBusItStaysSilent() {
    // Looking up a connection name that was never opened gives a QDBusConnection that is not
    // connected, so start() has to report failure.
    MprisMediaControls unconnected(QDBusConnection(u"no such connection"_s), u"lyravo"_s);
    QVERIFY(!unconnected.start());
    QVERIFY(unconnected.serviceName().isEmpty());
    // Publishing without a bus must still be possible for the player and still update the stored
    // state, which playbackStatus() shows without any D-Bus call.
    unconnected.publishTitle(u"x"_s);
    unconnected.publishPlayback(Playback::Playing);
    QCOMPARE(unconnected.playbackStatus(), u"Playing"_s);
}

// Nothing has been published at this point, so the player values read here are the starting ones.
void TestMprisMediaControls::rootProperties() {
    QCOMPARE(busProperty(kRoot, u"Identity"_s).toString(), u"Lyravo Player"_s);
    QCOMPARE(busProperty(kRoot, u"DesktopEntry"_s).toString(), u"lyravo"_s);
    QCOMPARE(busProperty(kRoot, u"CanQuit"_s).toBool(), true);
    QCOMPARE(busProperty(kRoot, u"CanRaise"_s).toBool(), true);
    QCOMPARE(busProperty(kPlayer, u"CanControl"_s).toBool(), true);
    QCOMPARE(busProperty(kPlayer, u"CanGoNext"_s).toBool(), true);
    QCOMPARE(busProperty(kPlayer, u"CanSeek"_s).toBool(), false);
    QCOMPARE(busProperty(kPlayer, u"PlaybackStatus"_s).toString(), u"Stopped"_s);
    QCOMPARE(busProperty(kPlayer, u"Volume"_s).toDouble(), 1.0);
}

void TestMprisMediaControls::methodsBecomeRequests_data() {
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    // Holds the text made by SIGNAL(), so that one test body can build its spy from a table row.
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("Play") << kPlayer << u"Play"_s << QByteArray(SIGNAL(playRequested()));
    QTest::newRow("Pause") << kPlayer << u"Pause"_s << QByteArray(SIGNAL(pauseRequested()));
    QTest::newRow("PlayPause") << kPlayer << u"PlayPause"_s
                               << QByteArray(SIGNAL(playPauseRequested()));
    QTest::newRow("Stop") << kPlayer << u"Stop"_s << QByteArray(SIGNAL(stopRequested()));
    QTest::newRow("Next") << kPlayer << u"Next"_s << QByteArray(SIGNAL(nextRequested()));
    QTest::newRow("Previous") << kPlayer << u"Previous"_s
                              << QByteArray(SIGNAL(previousRequested()));
    QTest::newRow("Raise") << kRoot << u"Raise"_s << QByteArray(SIGNAL(raiseRequested()));
    QTest::newRow("Quit") << kRoot << u"Quit"_s << QByteArray(SIGNAL(quitRequested()));
}

// The spy is read as soon as the reply is in, without further waiting, so the request has to be
// emitted by the time the caller gets its answer. Exactly one is expected per call.
void TestMprisMediaControls::methodsBecomeRequests() {
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QByteArray, request);
    QSignalSpy spy(controls_.get(), request.constData());
    const QDBusMessage reply = call(interface, method);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(spy.count(), 1);
}

void TestMprisMediaControls::volumeIsClampedOrRefused_data() {
    QTest::addColumn<double>("volume");
    // The values expected from volumeRequested, in order. An empty list means that the signal must
    // not be emitted at all.
    QTest::addColumn<QVariantList>("requested");

    QTest::newRow("half") << 0.5 << QVariantList{0.5};
    QTest::newRow("negative counts as silent") << -0.25 << QVariantList{0.0};
    QTest::newRow("above one counts as full") << 1.75 << QVariantList{1.0};
    QTest::newRow("infinite counts as full")
        << std::numeric_limits<double>::infinity() << QVariantList{1.0};
    // Not a number compares false with both ends of the range, so limiting to 0 and 1 would let it
    // through; it needs a check of its own.
    QTest::newRow("not a number is refused")
        << std::numeric_limits<double>::quiet_NaN() << QVariantList{};
}

void TestMprisMediaControls::volumeIsClampedOrRefused() {
    QFETCH(double, volume);
    QFETCH(QVariantList, requested);
    QSignalSpy spy(controls_.get(), &MediaControls::volumeRequested);
    // Set takes the interface, the property name and the value, the last wrapped in a variant as
    // the D-Bus standard asks.
    const QDBusMessage reply = call(
        kProperties, u"Set"_s, {kPlayer, u"Volume"_s, QVariant::fromValue(QDBusVariant(volume))});
    // The caller gets a normal reply in all rows, even for not a number; there the refusal shows
    // only in the missing request.
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QVariantList got;
    // A spy is a list of emissions, each a list of arguments, so the first argument of each is the
    // requested volume.
    for (const QList<QVariant>& arguments : spy)
        got.append(arguments.value(0));
    QCOMPARE(got, requested);
}

void TestMprisMediaControls::wrongTypesAreRefusedByTheBus_data() {
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");

    // Qt D-Bus reads a text holding a number as that number; any other text is refused.
    QTest::newRow("volume as a word")
        << kProperties << u"Set"_s
        << QVariantList{kPlayer, u"Volume"_s, QVariant::fromValue(QDBusVariant(u"loud"_s))};
    // The text inside would convert to 0.5 on its own, but a list around it must not be taken for
    // a number.
    QTest::newRow("volume as a list")
        << kProperties << u"Set"_s
        << QVariantList{kPlayer, u"Volume"_s,
                        QVariant::fromValue(QDBusVariant(QStringList{u"0.5"_s}))};
    QTest::newRow("read-only property set")
        << kProperties << u"Set"_s
        << QVariantList{kPlayer, u"PlaybackStatus"_s,
                        QVariant::fromValue(QDBusVariant(u"Playing"_s))};
    // The method exists but takes no argument, so the call must fail rather than run with the 42
    // ignored.
    QTest::newRow("play with an argument") << kPlayer << u"Play"_s << QVariantList{42};
    QTest::newRow("seek with text") << kPlayer << u"Seek"_s << QVariantList{u"far"_s};
    QTest::newRow("unknown method") << kPlayer << u"Rewind"_s << QVariantList{};
}

void TestMprisMediaControls::wrongTypesAreRefusedByTheBus() {
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    // The spies are set up before the call, since a refused call must not leave a request behind
    // either.
    QSignalSpy volume(controls_.get(), &MediaControls::volumeRequested);
    QSignalSpy play(controls_.get(), &MediaControls::playRequested);
    const QDBusMessage reply = call(interface, method, arguments);
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(volume.count(), 0);
    QCOMPARE(play.count(), 0);
    QCOMPARE(busProperty(kPlayer, u"PlaybackStatus"_s).toString(), u"Stopped"_s);
    // The object still answers.
    QCOMPARE(call(kPlayer, u"Play"_s).type(), QDBusMessage::ReplyMessage);
}

// Goes through four publications in order. The signal count rises by one with each, so a missing
// or doubled signal shows at the step that caused it.
void TestMprisMediaControls::publishedValuesAreReadAndAnnounced() {
    // Has to be connected before the first publication, or that signal would be missed.
    ChangeListener listener;
    QSignalSpy received(&listener, &ChangeListener::received);

    // Before any title there is no title entry, and the track id is the NoTrack path that MPRIS
    // reserves for this.
    QVariantMap metadata = metadataOf(busProperty(kPlayer, u"Metadata"_s));
    QVERIFY(!metadata.contains(u"xesam:title"_s));
    QCOMPARE(metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(),
             u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s);

    // The accent and the ampersand must arrive unchanged, neither escaped nor recoded.
    controls_->publishTitle(u"Café & Song"_s);
    QTRY_COMPARE(received.count(), 1);
    QCOMPARE(listener.interfaces.last(), kPlayer);
    metadata = qdbus_cast<QVariantMap>(listener.changes.last().value(u"Metadata"_s));
    QCOMPARE(metadata.value(u"xesam:title"_s).toString(), u"Café & Song"_s);
    // Kept for the end of the test, where the next title must give a different id.
    const QString firstTrack = metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path();
    QVERIFY(firstTrack.startsWith(u"/org/lyravo/"_s));
    QCOMPARE(metadataOf(busProperty(kPlayer, u"Metadata"_s)).value(u"xesam:title"_s).toString(),
             u"Café & Song"_s);

    controls_->publishPlayback(Playback::Playing);
    QTRY_COMPARE(received.count(), 2);
    // The whole map is compared, so the signal may carry nothing but the property that changed.
    QCOMPARE(listener.changes.last(), (QVariantMap{{u"PlaybackStatus"_s, u"Playing"_s}}));
    QCOMPARE(busProperty(kPlayer, u"PlaybackStatus"_s).toString(), u"Playing"_s);

    controls_->publishVolume(0.25);
    QTRY_COMPARE(received.count(), 3);
    QCOMPARE(listener.changes.last(), (QVariantMap{{u"Volume"_s, 0.25}}));
    QCOMPARE(busProperty(kPlayer, u"Volume"_s).toDouble(), 0.25);

    // A new title is a new track.
    controls_->publishTitle(u"Next one"_s);
    QTRY_COMPARE(received.count(), 4);
    metadata = qdbus_cast<QVariantMap>(listener.changes.last().value(u"Metadata"_s));
    QVERIFY(metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path() != firstTrack);
}

void TestMprisMediaControls::unchangedValuesAreNotAnnouncedAgain() {
    // Published before the listener exists, so that the repeats below have an equal value to be
    // compared with.
    controls_->publishPlayback(Playback::Paused);
    controls_->publishTitle(u"Same"_s);
    ChangeListener listener;
    QSignalSpy received(&listener, &ChangeListener::received);
    controls_->publishPlayback(Playback::Paused);
    controls_->publishTitle(u"Same"_s);
    // 1.0 is the starting volume, so this is no change, and the not-a-number after it must leave
    // the volume as it was.
    controls_->publishVolume(1.0);
    controls_->publishVolume(std::numeric_limits<double>::quiet_NaN());
    controls_->publishPlayback(Playback::Stopped); // a real change, to know all has arrived
    QTRY_COMPARE(received.count(), 1);
    // Signals arrive in the order they were sent. With Stopped as the first one received, none of
    // the four calls before it can have announced anything.
    QCOMPARE(listener.changes.first(), (QVariantMap{{u"PlaybackStatus"_s, u"Stopped"_s}}));
    QCOMPARE(busProperty(kPlayer, u"Volume"_s).toDouble(), 1.0);
}

void TestMprisMediaControls::floodOfPlayPauseArrivesWhole() {
    QSignalSpy spy(controls_.get(), &MediaControls::playPauseRequested);
    // asyncCall() returns without waiting, so the loop queues all 1000 calls before this thread
    // returns to its events and the object can handle them.
    QList<QDBusPendingCall> calls;
    for (int i = 0; i < 1000; ++i)
        calls.append(client().asyncCall(
            QDBusMessage::createMethodCall(kService, kPath, kPlayer, u"PlayPause"_s)));
    // Runs the events until every call has become a request, with 30 seconds instead of the usual
    // 5 for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1000, 30000);
    for (QDBusPendingCall& pending : calls) {
        // waitForFinished() blocks this thread, on which the object also answers. It comes after
        // the count has reached 1000, when every call has been handled.
        pending.waitForFinished();
        QVERIFY(!pending.isError());
    }
    QCOMPARE(busProperty(kRoot, u"Identity"_s).toString(), u"Lyravo Player"_s);
}

// The test needs an event loop for D-Bus but no display, so it runs on a QCoreApplication.
QTEST_GUILESS_MAIN(TestMprisMediaControls)
#include "tst_mprismediacontrols.moc"

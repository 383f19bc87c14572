/*
 * Serves screen saver and portal objects on the session bus and routes their calls into one
 * service object. The bus objects are thin: they unpack the D-Bus arguments, call back into the
 * service, which logs the call and tracks what is held, and then reply at once or hand the
 * finished reply over for later. The constructor publishes what the test offers, and the
 * destructor withdraws it. Delayed replies stay queued until the test asks for them to be sent.
 */
#include "tests/support/fakescreensaverservice.h"

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <utility>

using namespace Qt::StringLiterals;

namespace lyravo::test {
namespace {

const QString kScreenSaverService = u"org.freedesktop.ScreenSaver"_s;
const QString kPortalService = u"org.freedesktop.portal.Desktop"_s;
const QString kPortalPath = u"/org/freedesktop/portal/desktop"_s;

// QDBusContext gives the slots access to the message being handled, which they need for error
// replies and delayed ones. The object is a child of the service, so the reference it holds stays
// valid for its whole life.
class ScreenSaverObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    ScreenSaverObject(FakeScreenSaverService& service, bool refusing)
        : QObject(&service)
        , service_(service)
        , refusing_(refusing) {}

public Q_SLOTS:
    uint Inhibit(const QString& application, const QString& reason) {
        if (refusing_) {
            service_.calls.append(u"Refused "_s + application + u": "_s + reason);
            // Sending the error also marks the call as answered by hand, so the 0 returned below
            // never reaches the caller. No cookie is given out, and the delay setting is not
            // consulted.
            sendErrorReply(QDBusError::AccessDenied, u"not for you"_s);
            return 0;
        }
        const uint cookie = service_.screenSaverInhibit(application, reason);
        if (service_.delayAnswers) {
            // Stops Qt from replying with the return value. The reply has to be built now, since
            // message() is only valid while the call is being handled. The inhibition already
            // counts as held although the caller has not heard of it yet.
            setDelayedReply(true);
            service_.delay(message().createReply(cookie));
        }
        return cookie;
    }
    void UnInhibit(uint cookie) { service_.screenSaverUnInhibit(cookie); }

private:
    FakeScreenSaverService& service_;
    bool refusing_;
};

class PortalObject : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    explicit PortalObject(FakeScreenSaverService& service)
        : QObject(&service)
        , service_(service) {}

public Q_SLOTS:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options) {
        // Only the reason is taken from the options; without one the logged reason is empty.
        const QDBusObjectPath request(
            service_.portalInhibit(window, flags, options.value(u"reason"_s).toString()));
        if (service_.delayAnswers) {
            setDelayedReply(true);
            service_.delay(message().createReply(QVariant::fromValue(request)));
        }
        return request;
    }

private:
    FakeScreenSaverService& service_;
};

// One object per portal inhibition. It carries its own path because Close has no arguments, and
// the path is what tells the service which inhibition ends.
class RequestObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    RequestObject(FakeScreenSaverService& service, const QString& path)
        : QObject(&service)
        , service_(service)
        , path_(path) {}

public Q_SLOTS:
    void Close() { service_.requestClosed(path_); }

private:
    FakeScreenSaverService& service_;
    QString path_;
};

} // namespace

FakeScreenSaverService::FakeScreenSaverService(const QList<Offer>& offers)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"fake desktop"_s)) {
    for (Offer offer : offers) {
        // The values set here suit the screen saver at its usual path; each case changes only what
        // differs.
        QObject* object = nullptr;
        QString path = u"/org/freedesktop/ScreenSaver"_s;
        QString service = kScreenSaverService;
        switch (offer) {
        case Offer::ScreenSaver:
            object = new ScreenSaverObject(*this, false);
            break;
        case Offer::ScreenSaverShortPath:
            object = new ScreenSaverObject(*this, false);
            path = u"/ScreenSaver"_s;
            break;
        case Offer::RefusingScreenSaver:
            object = new ScreenSaverObject(*this, true);
            break;
        case Offer::Portal:
            object = new PortalObject(*this);
            path = kPortalPath;
            service = kPortalService;
            break;
        }
        // The object goes up before the name, so a client that sees the name appear can already
        // call it. Only successful registrations are remembered for the destructor.
        if (bus_.registerObject(path, object, QDBusConnection::ExportAllSlots))
            paths_.append(path);
        if (bus_.registerService(service))
            services_.append(service);
    }
}

FakeScreenSaverService::~FakeScreenSaverService() {
    // Names go first, then the objects behind them. This must happen here: the bus objects are
    // children, deleted by the QObject destructor only after the members they refer to are gone.
    for (const QString& service : std::as_const(services_))
        bus_.unregisterService(service);
    for (const QString& path : std::as_const(paths_))
        bus_.unregisterObject(path);
}

uint FakeScreenSaverService::screenSaverInhibit(const QString& application, const QString& reason) {
    calls.append(u"Inhibit "_s + application + u": "_s + reason);
    cookies_.insert(nextCookie_);
    // The first caller gets 41, the next 42; a returned cookie is not reused.
    return nextCookie_++;
}

void FakeScreenSaverService::screenSaverUnInhibit(uint cookie) {
    calls.append(u"UnInhibit "_s + QString::number(cookie));
    // An unknown or repeated cookie is still logged but leaves the held count as it is.
    cookies_.remove(cookie);
}

QString FakeScreenSaverService::portalInhibit(const QString& window, uint flags,
                                              const QString& reason) {
    calls.append(u"Portal Inhibit '"_s + window + u"' flags "_s + QString::number(flags) + u": "_s +
                 reason);
    const QString path = kPortalPath + u"/request/lyravo"_s + QString::number(nextRequest_++);
    // Registered before the path is returned, so the caller can close the request as soon as it
    // learns of it.
    if (bus_.registerObject(path, new RequestObject(*this, path), QDBusConnection::ExportAllSlots))
        paths_.append(path);
    requests_.insert(path);
    return path;
}

void FakeScreenSaverService::answerInhibits() {
    // The queue is emptied before the first reply leaves, so each reply is sent once and a second
    // call finds nothing to send.
    for (const QDBusMessage& reply : std::exchange(delayed_, {}))
        bus_.send(reply);
}

void FakeScreenSaverService::requestClosed(const QString& path) {
    calls.append(u"Close "_s + path);
    // The request's object stays on the bus until the destructor, so a second Close is logged
    // again without changing the held count.
    requests_.remove(path);
}

} // namespace lyravo::test

#include "fakescreensaverservice.moc"

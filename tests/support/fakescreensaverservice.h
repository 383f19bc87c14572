#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

namespace lyravo::test {

// The desktop's side of keeping the screen on, on the session bus of the test (a private one:
// such tests run under dbus-run-session), served from a connection of its own. It offers
// what the test chooses and records each call in `calls`:
//   org.freedesktop.ScreenSaver: "Inhibit <application>: <reason>" (cookies count up from
//   41) and "UnInhibit <cookie>";
//   a refusing screen saver: "Refused <application>: <reason>";
//   the portal's Inhibit: "Portal Inhibit '<window>' flags <flags>: <reason>" (its requests
//   are "/org/freedesktop/portal/desktop/request/lyravo1", "...2", ...) and "Close <request>".
// Everything it offered is taken off the bus again as it ends.
class FakeScreenSaverService : public QObject {
    Q_OBJECT
public:
    enum class Offer {
        ScreenSaver,          // at /org/freedesktop/ScreenSaver
        ScreenSaverShortPath, // at /ScreenSaver
        RefusingScreenSaver,  // at /org/freedesktop/ScreenSaver, failing every Inhibit
        Portal,
    };
    Q_ENUM(Offer)

    explicit FakeScreenSaverService(const QList<Offer>& offers);
    ~FakeScreenSaverService() override;

    // Inhibitions given and not yet returned.
    int held() const { return int(cookies_.size() + requests_.size()); }
    // While set, the answers to Inhibit wait for answerInhibits() (refusals go at once).
    bool delayAnswers = false;
    int delayedAnswers() const { return int(delayed_.size()); }
    void answerInhibits();

    QStringList calls;

    // Called by the bus objects.
    uint screenSaverInhibit(const QString& application, const QString& reason);
    void screenSaverUnInhibit(uint cookie);
    QString portalInhibit(const QString& window, uint flags, const QString& reason);
    void requestClosed(const QString& path);
    void delay(const QDBusMessage& reply) { delayed_.append(reply); }

private:
    QDBusConnection bus_;
    QList<QDBusMessage> delayed_;
    QStringList paths_;
    QStringList services_;
    QSet<uint> cookies_;
    QSet<QString> requests_;
    uint nextCookie_ = 41;
    int nextRequest_ = 1;
};

} // namespace lyravo::test

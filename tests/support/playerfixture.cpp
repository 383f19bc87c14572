/*
 * Brings a player up to its start page and then drives it by hand, playing both the browser that
 * reports a page and the page that issues commands.
 */
#include "tests/support/playerfixture.h"

#include "common/installsettings.h"
#include "player/startup/frmSplashscreen.h"

namespace lyravo::test {

StartedPlayer::StartedPlayer(const QByteArray& settings)
    : StartedPlayer(settings, {}) {}

StartedPlayer::StartedPlayer(const QByteArray& settings,
                             const std::function<void(StartedPlayer&)>& beforeStart)
    : forms(platform.services()) {
    folder.addSkin(QStringLiteral("default"));
    folder.write(QStringLiteral("My Lyravo Playlists/.keep"), QByteArray());
    // Empty settings leave the file out altogether.
    if (!settings.isEmpty())
        folder.write(QStringLiteral("settings.lyv"), settings);
    // Runs after the folder is filled and before the load, so it can still change files and fakes
    // that the start reads.
    if (beforeStart)
        beforeStart(*this);
    forms.splash().load();
}

QString StartedPlayer::playerPage() {
    return QString::fromUtf16(kDefaultServerBase) +
           u"/v2/index.php?country=US&client=2.00&sync=&hq=&skinid=file://x";
}

void StartedPlayer::completePage(const QString& url) {
    // Set before the signal, so a handler that asks for the location gets the completed page.
    browser().location = url;
    Q_EMIT browser().documentComplete(url);
}

void PolledPlayer::command(const QString& word, const QString& argument) {
    // A null argument leaves the previous one in place, while an empty one overwrites it. Both
    // fields must be written before the tick that reads them.
    if (!argument.isNull())
        page().fields.insert({QStringLiteral("player"), QStringLiteral("transmit")}, argument);
    page().fields.insert({QStringLiteral("player"), QStringLiteral("detect")}, word);
    main().Timer1_Timer();
}

QString PolledPlayer::field(const QString& name) {
    return page().fields.value({QStringLiteral("player"), name});
}

} // namespace lyravo::test

#pragma once

#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "tests/support/testenvironment.h"

#include <functional>

namespace lyravo::test {

// A player started against fake services in a private program folder: the splash has
// loaded the main window, which has navigated to the start page and waits for its events.
class StartedPlayer {
public:
    explicit StartedPlayer(const QByteArray& settings = QByteArray());
    // Runs `beforeStart` (to script the fakes or set the command line) before the splash loads.
    StartedPlayer(const QByteArray& settings,
                  const std::function<void(StartedPlayer&)>& beforeStart);

    frmMain& main() { return forms.main(); }
    FakeBrowser& browser() { return platform.browser(); }
    FakePage& page() { return platform.browser().fakePage; }
    // An address of the player server (the installation's default base).
    static QString playerPage();
    // The browser reports the completed page (the player's own page by default).
    void completePage(const QString& url = playerPage());

    TestProgramFolder folder; // first: the services and windows below use it
    FakePlatform platform;
    Forms forms;
};

// A started player whose page has loaded and is polled by the command channel.
class PolledPlayer : public StartedPlayer {
public:
    PolledPlayer() { completePage(); }

    // The page writes its command (and its argument into "transmit", unless it is null);
    // one tick of the channel follows.
    void command(const QString& word, const QString& argument = QString());
    // A field of the page's form "player".
    QString field(const QString& name);
};

} // namespace lyravo::test

#pragma once

#include "platform/platform.h"
#include "player/mainwindow/frmMain.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/referenceserver.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

namespace lyravo {
class Dialogs;
class Forms;
class Page;
class RealPlatform;
} // namespace lyravo

namespace lyravo::test {

// How long a real page may take to come up in a test.
inline constexpr int kPageStartTimeoutMs = 60000;

// Loads the splash, which starts the player, and waits until the main window shows its
// initialised page; nullptr when the player unloaded itself or the page did not come up.
frmMain* startPlayer(Forms& forms, int timeoutMs = kPageStartTimeoutMs);

// The real services with `dialogs` in their place, so that no dialog waits on screen.
Platform withDialogs(Platform& real, Dialogs& dialogs);

// The value of a script expression in the page, passed back through a hidden field of its
// form "player".
QString evaluate(Page& page, const QString& expression);

// What the page's media element makes of a lyravo-media: address: "served" once it has read
// the file's header, "refused" on an error, "no answer" when neither came within `timeoutMs`.
QString probeMedia(Page& page, const QString& path, int timeoutMs = 20000);

class TestProgramFolder;

// The real player in this process against the reference server, as an end-to-end test needs
// it: the server (the program `serverProgram`) on a free port, its log "server.log" in the
// program folder, install.ini
// pointing at it, settings.lyv with the default skin, the default skin, the playlist folder,
// and the real services with fake dialogs, so that no dialog waits on screen. The player
// starts and stops as often as a test wants; each start makes new windows.
class RealPlayerSession {
public:
    RealPlayerSession(const TestProgramFolder& folder, const QString& serverProgram,
                      const QStringList& serverArguments = benchStartPage());
    ~RealPlayerSession();
    RealPlayerSession(const RealPlayerSession&) = delete;
    RealPlayerSession& operator=(const RealPlayerSession&) = delete;

    ReferenceServer& server() { return *server_; }
    Platform& services() { return *services_; }
    FakeDialogs dialogs;

    // New windows for the next start, serving the media the host hands to the page when
    // `serveMedia`; for tests that wire more to the windows before the start.
    Forms& makeForms(bool serveMedia = false);
    // Starts the player (making its windows unless makeForms() did) and waits for its page;
    // nullptr when the page did not come up.
    frmMain* start(bool serveMedia = false);
    // Closes the player and waits until every window has gone; true when they went. A player
    // whose main window is gone (a foreign page's error) is unloaded instead.
    bool stop();

    Forms* forms() { return forms_.get(); }
    frmMain* main() { return main_; }

private:
    std::unique_ptr<ReferenceServer> server_;
    std::unique_ptr<RealPlatform> real_;
    std::unique_ptr<Platform> services_;
    std::unique_ptr<Forms> forms_;
    QPointer<frmMain> main_;
};

} // namespace lyravo::test

#pragma once

#include <QString>

namespace lyravo {
class Dialogs;
class Forms;
class Page;
class frmMain;
struct Platform;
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

} // namespace lyravo::test

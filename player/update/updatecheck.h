#pragma once

#include "common/versionorder.h" // isNewerVersion: whether a server's version text is newer

#include <QString>
#include <QStringView>

namespace lyravo {

class frmMain;

// The player server's answers about updates, below its base URL.
inline constexpr QStringView kMessageCentreFlagPath = u"/v2/upgrade/upgrade.lyravo";
inline constexpr QStringView kForcedVersionPath = u"/v2/forceupdate.txt";
inline constexpr QStringView kOfferedVersionPath = u"/v2/version.txt";
inline constexpr QStringView kMessageCentreNowPath = u"/v2/upgrade.lyravo";
inline constexpr QStringView kUpdateArchivePath = u"/v2/upgrade.zip";

inline constexpr QStringView kUpdateQuestion = u"A new version is available. Update now?";
inline constexpr QStringView kLatestVersionNotice = u"You are using the latest version!";

// What the automatic check leaves for the end of page initialisation.
struct UpdateCheckResult {
    bool showMessageCentre = false; // the message-centre flag
    bool playerEnded = false;       // the updater was started; nothing more may run
};

// The check of page initialisation: four requests over one request sequence, each acting on
// its own answer. A forced or accepted update starts the updater and ends the player.
UpdateCheckResult runAutomaticUpdateCheck(frmMain& main);

// The command "upgrade": asks for the offered version only and says so when there is none.
void upgrade(frmMain& main, const QString& unused);

// Starts the updater from the program folder with the update archive's URL as its one
// argument, then ends the player at once. The playlist store and, in the normal mode, the
// settings are written first, as the unload writes them, so the update loses nothing the
// user made; nothing else of the unload runs.
void startUpdate(frmMain& main);

} // namespace lyravo

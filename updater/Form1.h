#pragma once

#include "common/programnames.h"

#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;

namespace lyravo {

class Dialogs;
class Downloads;
class Installation;
class PlayerLauncher;

// What the updater's window works with. The owner outlives the window.
struct UpdaterServices {
    Downloads& downloads;
    Dialogs& dialogs;
    PlayerLauncher& player;
    Installation& installation;
    QString publicKey; // minisign's public-key line, base64
    // The version of the player in the program folder: an update must claim a newer one. The
    // updater is built and shipped with the player, every update replacing both, so the
    // player's version built into it is the installed player's.
    QString installedVersion = programs::kPlayerVersion.toString();
    // How long the new player may take until its first page has loaded.
    std::chrono::milliseconds readyTimeout{90'000};
    // How often the new player is looked at meanwhile.
    std::chrono::milliseconds readyPoll{100};
};

inline constexpr QStringView kReceivingText = u"Receiving Lyravo Update...";
inline constexpr QStringView kDownloadingText = u"Downloading update, please wait...";
inline constexpr QStringView kFailedText = u"Could not complete installation.";
inline constexpr QStringView kFailedTitle = u"Error";
inline constexpr QStringView kUpdaterTitle = u"LyravoUpdate";
inline constexpr QStringView kRolledBackText =
    u"Could not complete installation.\n\nThe new version did not start, so the previous "
    u"version has been put back.";

// The updater's only window: a progress animation while the update runs, once, with the
// command line as the archive's URL. The archive and its signature are downloaded, the
// signature and the version the archive claims checked, the archive installed and the player
// started again; the window is gone once the player has been started, and the new player is
// watched until its first page has loaded, or else the previous version is put back.
// finished() tells that nothing is left to do: the program may end.
class Form1 final : public QWidget {
    Q_OBJECT
public:
    Form1(UpdaterServices services, QString commandLine);
    ~Form1() override;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr; // 50 ms: the bar's animation
    QTimer* Timer2 = nullptr; // 500 ms: the label, and the start of Timer3
    QTimer* Timer3 = nullptr; // 750 ms after it is started: the update

    void Timer1_Timer();
    void Timer2_Timer();
    void Timer3_Timer();

Q_SIGNALS:
    void finished();

private:
    void runUpdate(const QString& url);
    // Downloads, checks and installs; false when the failure path is to run.
    bool downloadAndInstall(const QString& url, bool& installed);
    // Why the archive may not be installed; empty when it is signed, intact and newer.
    QString refusalOf(const QString& archive, const QString& signature) const;
    void removeDownloads(const QString& url);
    void failurePath();
    void startPlayer(bool watchIt);
    void watchNewPlayer();
    void putPreviousVersionBack();
    void unloadWindow();
    void finish();

    UpdaterServices services_;
    QString commandLine_;
    bool updateStarted_ = false; // one update per run, even when timers tick meanwhile
    bool finished_ = false;
    std::optional<qint64> newPlayer_;
    QTimer* readyWatch_ = nullptr;
    std::chrono::steady_clock::time_point watchDeadline_;
};

// Starts a timer unless it already runs: a running countdown is never restarted.
void startIfStopped(QTimer& timer);

} // namespace lyravo

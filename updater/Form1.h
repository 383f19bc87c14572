#pragma once

#include "common/programnames.h"
#include "updater/updaterun.h"

#include <QString>
#include <QWidget>

#include <chrono>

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
// The updater's only window: a progress animation while the update runs (an UpdateRun), once,
// with the command line as the archive's URL. The window shows the run's messages and is gone
// once the run has started the player; the run goes on watching the new player without it.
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

    // The update this window shows; it runs once, even when timers tick meanwhile.
    UpdateRun& run() { return *run_; }

Q_SIGNALS:
    void finished();

private:
    void showMessage(const UpdateMessage& message);
    void unloadWindow();

    Dialogs& dialogs_;
    QString commandLine_;
    UpdateRun* run_ = nullptr;
};

// Starts a timer unless it already runs: a running countdown is never restarted.
void startIfStopped(QTimer& timer);

} // namespace lyravo

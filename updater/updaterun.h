#pragma once

#include "common/programnames.h"
#include "platform/dialogs.h"

#include <QObject>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

class QTimer;

namespace lyravo {

class Downloads;
class Installation;
class PlayerLauncher;

// What an update run works with. The owner outlives the run.
struct UpdateRunServices {
    Downloads& downloads;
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

inline constexpr QStringView kFailedText = u"Could not complete installation.";
inline constexpr QStringView kFailedTitle = u"Error";
inline constexpr QStringView kUpdaterTitle = u"LyravoUpdate";
inline constexpr QStringView kRolledBackText =
    u"Could not complete installation.\n\nThe new version did not start, so the previous "
    u"version has been put back.";

// Where a run stands, in the order a successful run passes through.
enum class UpdateState {
    Idle,
    Downloading,    // the archive and its signature
    Checking,       // signature and version, on the private copy
    Installing,     // extracting and putting the files in place
    StartingPlayer, // the player of the program folder, new or unchanged
    WatchingPlayer, // the new player, until its first page has loaded
    Done,
};

// How a run ended. In every case a player has been started.
enum class UpdateOutcome {
    Installed,    // the new player came up; the update is kept
    RolledBack,   // the new player did not come up; the previous version is back
    NotInstalled, // the files could not be put in place; the previous version is back
    Failed,       // nothing was installed: no address, no download, or the check refused
};

// A message the user is to see, in the order of the run; shown before the run goes on.
struct UpdateMessage {
    QString text;
    MessageIcon icon = MessageIcon::Critical;
    QString title;
};

// One update: download the archive and its signature, check both on one private copy (the
// bytes checked are the bytes extracted), install, start the player and watch the new one
// until its first page has loaded; then keep the update, or put the previous version back.
// A run starts once; a second start() does nothing.
class UpdateRun final : public QObject {
    Q_OBJECT
public:
    explicit UpdateRun(UpdateRunServices services, QObject* parent = nullptr);
    ~UpdateRun() override;

    // Runs with the archive's URL; an empty URL takes the failure path at once. Returns while
    // the new player is watched; finished() follows.
    void start(const QString& url);

    UpdateState state() const { return state_; }
    bool isBusy() const { return state_ != UpdateState::Idle && state_ != UpdateState::Done; }
    std::optional<UpdateOutcome> outcome() const { return outcome_; }

Q_SIGNALS:
    void stateChanged(UpdateState state);
    // Connected directly, so that a modal message box holds the run where the message falls.
    void messageDue(const UpdateMessage& message);
    // The player has been started (the first time): the window has nothing more to show.
    void playerStarted();
    void finished(UpdateOutcome outcome);

private:
    enum class Installed { No, PutBack, Yes };
    // Downloads, checks and installs; nothing when the failure path is to run.
    std::optional<Installed> downloadAndInstall(const QString& url);
    // Why the archive may not be installed; empty when it is signed, intact and newer.
    QString refusalOf(const QString& archive, const QString& signature) const;
    void removeDownloads(const QString& url);
    void failurePath();
    void startPlayer(Installed installed);
    void watchNewPlayer();
    void putPreviousVersionBack();
    void setState(UpdateState state);
    void say(QStringView text, MessageIcon icon, QStringView title);
    void finish(UpdateOutcome outcome);

    UpdateRunServices services_;
    bool started_ = false;
    UpdateState state_ = UpdateState::Idle;
    std::optional<UpdateOutcome> outcome_;
    std::optional<qint64> newPlayer_;
    QTimer* readyWatch_ = nullptr;
    std::chrono::steady_clock::time_point watchDeadline_;
};

} // namespace lyravo

Q_DECLARE_METATYPE(lyravo::UpdateMessage)

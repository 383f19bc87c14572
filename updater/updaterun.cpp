#include "updater/updaterun.h"

#include "installation/installation.h"
#include "platform/downloads.h"
#include "updater/playerlauncher.h"
#include "updater/signature.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcUpdate, "lyravo.update", QtWarningMsg)

constexpr QStringView kSignatureSuffix = u".minisig";

} // namespace

UpdateRun::UpdateRun(UpdateRunServices services, QObject* parent)
    : QObject(parent)
    , services_(std::move(services)) {}

UpdateRun::~UpdateRun() = default;

void UpdateRun::start(const QString& url) {
    // Marked at once: an empty URL shows its failure before the state moves, and the
    // window's timers go on firing under that message box.
    if (started_)
        return;
    started_ = true;
    const std::optional<Installed> installed = downloadAndInstall(url);
    if (!installed) {
        failurePath();
        return;
    }
    startPlayer(*installed);
}

std::optional<UpdateRun::Installed> UpdateRun::downloadAndInstall(const QString& url) {
    if (url.isEmpty())
        return std::nullopt;
    setState(UpdateState::Downloading);
    const QString archive = services_.downloads.downloadFile(url, kUpdateArchiveDownload);
    if (archive.isEmpty())
        return std::nullopt;
    const QString signature =
        services_.downloads.downloadFile(url + kSignatureSuffix, kSmallTextDownload);
    // The cached file is the user's and is found again by its path at every open, so the file
    // checked need not be the file extracted. One private copy (a folder of mode 0700) is
    // both checked and extracted; the signature file is read once by the check.
    setState(UpdateState::Checking);
    const QTemporaryDir privateFolder;
    const QString copy = privateFolder.filePath(QStringLiteral("update.zip"));
    QString refusal;
    if (signature.isEmpty())
        refusal = QStringLiteral("the signature could not be downloaded");
    else if (!privateFolder.isValid() || !QFile::copy(archive, copy))
        refusal = QStringLiteral("the update could not be copied for its check");
    else
        refusal = refusalOf(copy, signature);
    Installation::Result result;
    if (refusal.isEmpty()) {
        setState(UpdateState::Installing);
        result = services_.installation.install(copy);
        if (result.outcome == Installation::Outcome::Refused)
            refusal = result.message;
    }
    if (!refusal.isEmpty()) {
        qCWarning(lcUpdate) << "update refused:" << refusal;
        removeDownloads(url);
        return std::nullopt;
    }
    // Putting the files in place failed; the previous version is back. The message is the
    // extraction's own, and the player starts as after an installation.
    if (result.outcome == Installation::Outcome::Failed)
        say(result.message, MessageIcon::None, kUpdaterTitle);
    removeDownloads(url);
    if (services_.downloads.cacheEntries().contains(url)) {
        // The installation stands; only the cleaning up failed.
        say(kFailedText, MessageIcon::Critical, kFailedTitle);
    }
    return result.outcome == Installation::Outcome::Installed ? Installed::Yes : Installed::PutBack;
}

QString UpdateRun::refusalOf(const QString& archive, const QString& signature) const {
    const MinisignCheck checked = verifyMinisign(archive, signature, services_.publicKey);
    if (!checked.error.isEmpty())
        return checked.error;
    return versionRefusal(checked.trustedComment, services_.installedVersion);
}

void UpdateRun::removeDownloads(const QString& url) {
    services_.downloads.deleteCacheEntry(url);
    services_.downloads.deleteCacheEntry(url + kSignatureSuffix);
}

void UpdateRun::failurePath() {
    say(kFailedText, MessageIcon::Critical, kFailedTitle);
    setState(UpdateState::StartingPlayer);
    services_.player.start();
    Q_EMIT playerStarted();
    finish(UpdateOutcome::Failed);
}

// The watch of a new player runs on after playerStarted(), without the window.
void UpdateRun::startPlayer(Installed installed) {
    setState(UpdateState::StartingPlayer);
    newPlayer_ = services_.player.start();
    Q_EMIT playerStarted();
    if (installed == Installed::PutBack) {
        finish(UpdateOutcome::NotInstalled);
        return;
    }
    if (!newPlayer_) {
        putPreviousVersionBack();
        return;
    }
    setState(UpdateState::WatchingPlayer);
    watchDeadline_ = std::chrono::steady_clock::now() + services_.readyTimeout;
    readyWatch_ = new QTimer(this);
    readyWatch_->setInterval(services_.readyPoll);
    connect(readyWatch_, &QTimer::timeout, this, &UpdateRun::watchNewPlayer);
    readyWatch_->start();
}

void UpdateRun::watchNewPlayer() {
    if (services_.player.isReady(*newPlayer_)) {
        readyWatch_->stop();
        services_.installation.commit();
        finish(UpdateOutcome::Installed);
        return;
    }
    if (!services_.player.isRunning(*newPlayer_) ||
        std::chrono::steady_clock::now() >= watchDeadline_) {
        readyWatch_->stop();
        putPreviousVersionBack();
    }
}

void UpdateRun::putPreviousVersionBack() {
    qCWarning(lcUpdate) << "the new player did not come up; putting the previous version back";
    if (newPlayer_ && services_.player.isRunning(*newPlayer_))
        services_.player.end(*newPlayer_);
    services_.installation.rollBack();
    services_.player.start();
    say(kRolledBackText, MessageIcon::Critical, kFailedTitle);
    finish(UpdateOutcome::RolledBack);
}

void UpdateRun::setState(UpdateState state) {
    if (state_ == state)
        return;
    state_ = state;
    Q_EMIT stateChanged(state);
}

void UpdateRun::say(QStringView text, MessageIcon icon, QStringView title) {
    Q_EMIT messageDue({text.toString(), icon, title.toString()});
}

void UpdateRun::finish(UpdateOutcome outcome) {
    if (outcome_)
        return;
    outcome_ = outcome;
    setState(UpdateState::Done);
    Q_EMIT finished(outcome);
}

} // namespace lyravo

#include "updater/Form1.h"

#include "common/twips.h"
#include "platform/dialogs.h"
#include "platform/downloads.h"
#include "updater/installation.h"
#include "updater/playerlauncher.h"
#include "updater/signature.h"

#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcUpdate, "lyravo.update")

constexpr QStringView kSignatureSuffix = u".minisig";

// In twips, as the window was laid out.
constexpr QSize kClientTwips{4695, 1035};
constexpr QRect kLabelTwips{720, 240, 3375, 255};
constexpr QRect kBarTwips{600, 480, 3615, 255};

constexpr int kBarStep = 5;
constexpr int kBarNearlyFull = 95;

QRect toPixels(const QRect& twips, const TwipsPerPixel& perPixel) {
    return {twipsToPixels(twips.x(), perPixel.x), twipsToPixels(twips.y(), perPixel.y),
            twipsToPixels(twips.width(), perPixel.x), twipsToPixels(twips.height(), perPixel.y)};
}

} // namespace

void startIfStopped(QTimer& timer) {
    if (!timer.isActive())
        timer.start();
}

Form1::Form1(UpdaterServices services, QString commandLine)
    : services_(std::move(services))
    , commandLine_(std::move(commandLine)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lyravo Update"));
    // A fixed dialog border: no minimise or maximise button, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const TwipsPerPixel perPixel = twipsPerPixel(QGuiApplication::primaryScreen());
    setFixedSize(twipsToPixels(kClientTwips.width(), perPixel.x),
                 twipsToPixels(kClientTwips.height(), perPixel.y));

    Label1 = new QLabel(kReceivingText.toString(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(toPixels(kLabelTwips, perPixel));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(toPixels(kBarTwips, perPixel));

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    Timer2 = new QTimer(this);
    Timer2->setInterval(500);
    Timer3 = new QTimer(this);
    Timer3->setInterval(750);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);
    connect(Timer3, &QTimer::timeout, this, &Form1::Timer3_Timer);
    Timer1->start();
    Timer2->start();
}

Form1::~Form1() = default;

void Form1::Timer1_Timer() {
    if (ProgressBar1->value() > kBarNearlyFull) {
        ProgressBar1->setValue(100);
        Timer1->stop();
        startIfStopped(*Timer2);
        return;
    }
    ProgressBar1->setValue(ProgressBar1->value() + kBarStep);
}

void Form1::Timer2_Timer() {
    Label1->setText(kDownloadingText.toString());
    startIfStopped(*Timer3);
}

void Form1::Timer3_Timer() {
    Timer3->stop();
    runUpdate(commandLine_);
}

void Form1::runUpdate(const QString& url) {
    if (updateStarted_)
        return;
    updateStarted_ = true;
    bool installed = false;
    if (!downloadAndInstall(url, installed)) {
        failurePath();
        return;
    }
    startPlayer(installed);
}

bool Form1::downloadAndInstall(const QString& url, bool& installed) {
    if (url.isEmpty())
        return false;
    const QString archive = services_.downloads.downloadFile(url, kUpdateArchiveDownload);
    if (archive.isEmpty())
        return false;
    const QString signature =
        services_.downloads.downloadFile(url + kSignatureSuffix, kSmallTextDownload);
    // The cached file is the user's and is found again by its path at every open, so the file
    // checked need not be the file extracted. One private copy (a folder of mode 0700) is
    // both checked and extracted; the signature file is read once by the check.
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
        result = services_.installation.install(copy);
        if (result.outcome == Installation::Outcome::Refused)
            refusal = result.message;
    }
    if (!refusal.isEmpty()) {
        qCWarning(lcUpdate) << "update refused:" << refusal;
        removeDownloads(url);
        return false;
    }
    // Putting the files in place failed; the previous version is back. The message is the
    // extraction's own, and the player starts as after an installation.
    if (result.outcome == Installation::Outcome::Failed)
        services_.dialogs.messageBox(this, result.message, MessageButtons::Ok, MessageIcon::None,
                                     kUpdaterTitle.toString());
    installed = result.outcome == Installation::Outcome::Installed;
    removeDownloads(url);
    if (services_.downloads.cacheEntries().contains(url)) {
        // The installation stands; only the cleaning up failed.
        services_.dialogs.messageBox(this, kFailedText.toString(), MessageButtons::Ok,
                                     MessageIcon::Critical, kFailedTitle.toString());
    }
    return true;
}

QString Form1::refusalOf(const QString& archive, const QString& signature) const {
    const MinisignCheck checked = verifyMinisign(archive, signature, services_.publicKey);
    if (!checked.error.isEmpty())
        return checked.error;
    return versionRefusal(checked.trustedComment, services_.installedVersion);
}

void Form1::removeDownloads(const QString& url) {
    services_.downloads.deleteCacheEntry(url);
    services_.downloads.deleteCacheEntry(url + kSignatureSuffix);
}

void Form1::failurePath() {
    services_.dialogs.messageBox(this, kFailedText.toString(), MessageButtons::Ok,
                                 MessageIcon::Critical, kFailedTitle.toString());
    startPlayer(false);
}

// The window goes once the player has been started; the watch of a new player runs without it.
void Form1::startPlayer(bool watchIt) {
    newPlayer_ = services_.player.start();
    unloadWindow();
    if (!watchIt) {
        finish();
        return;
    }
    if (!newPlayer_) {
        putPreviousVersionBack();
        return;
    }
    watchDeadline_ = std::chrono::steady_clock::now() + services_.readyTimeout;
    readyWatch_ = new QTimer(this);
    readyWatch_->setInterval(services_.readyPoll);
    connect(readyWatch_, &QTimer::timeout, this, &Form1::watchNewPlayer);
    readyWatch_->start();
}

void Form1::watchNewPlayer() {
    if (services_.player.isReady(*newPlayer_)) {
        readyWatch_->stop();
        services_.installation.commit();
        finish();
        return;
    }
    if (!services_.player.isRunning(*newPlayer_) ||
        std::chrono::steady_clock::now() >= watchDeadline_) {
        readyWatch_->stop();
        putPreviousVersionBack();
    }
}

void Form1::putPreviousVersionBack() {
    qCWarning(lcUpdate) << "the new player did not come up; putting the previous version back";
    if (newPlayer_ && services_.player.isRunning(*newPlayer_))
        services_.player.end(*newPlayer_);
    services_.installation.rollBack();
    services_.player.start();
    services_.dialogs.messageBox(nullptr, kRolledBackText.toString(), MessageButtons::Ok,
                                 MessageIcon::Critical, kFailedTitle.toString());
    finish();
}

void Form1::unloadWindow() {
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    hide();
}

void Form1::finish() {
    if (std::exchange(finished_, true))
        return;
    Q_EMIT finished();
}

} // namespace lyravo

/*
 * Shows the small progress window and starts the update from a chain of timers. Timer1 moves the
 * bar, Timer2 changes the label and starts Timer3, and Timer3 hands the command line to the
 * UpdateRun. The bar is not tied to the real progress. The run answers by signals: a message is
 * shown in a box, the started player hides the window, and finished() is passed on to the owner.
 */
#include "updater/Form1.h"

#include "common/twips.h"
#include "platform/dialogs.h"

#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace lyravo {
namespace {

// In twips, as the window was laid out.
constexpr QSize kClientTwips{4695, 1035};
// At 15 twips to a pixel, as at 96 dpi, the label is 225 by 17 pixels at 48, 16 and the window 313
// by 69.
constexpr QRect kLabelTwips{720, 240, 3375, 255};
constexpr QRect kBarTwips{600, 480, 3615, 255};

constexpr int kBarStep = 5;
constexpr int kBarNearlyFull = 95;

} // namespace

// QTimer::start() begins a running countdown anew. Timer2 ticks every 500 ms and Timer3 needs 750,
// so without this test Timer3 would not come to fire.
void startIfStopped(QTimer& timer) {
    if (!timer.isActive())
        timer.start();
}

Form1::Form1(UpdaterServices services, QString commandLine)
    : dialogs_(services.dialogs)
    , commandLine_(std::move(commandLine))
    , run_(new UpdateRun({services.downloads, services.player, services.installation,
                          services.publicKey, services.installedVersion, services.readyTimeout,
                          services.readyPoll},
                         this)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Lyravo Update"));
    // A fixed dialog border: no minimise or maximise button, no resizing.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    const TwipsPerPixel perPixel = twipsPerPixel(QGuiApplication::primaryScreen());
    setFixedSize(twipsToPixels(kClientTwips, perPixel));

    Label1 = new QLabel(kReceivingText.toString(), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(twipsToPixels(kLabelTwips, perPixel));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(twipsToPixels(kBarTwips, perPixel));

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
    // Timer3 is left stopped. The first tick of Timer2 starts it, so the update begins about 1250
    // ms after construction.
    Timer1->start();
    Timer2->start();

    connect(run_, &UpdateRun::messageDue, this, &Form1::showMessage);
    connect(run_, &UpdateRun::playerStarted, this, &Form1::unloadWindow);
    connect(run_, &UpdateRun::finished, this, &Form1::finished);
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

// Stopped first because the timer would repeat. Timer2 may start it again while a message box is
// open, so run_ has to ignore a second start.
void Form1::Timer3_Timer() {
    Timer3->stop();
    run_->start(commandLine_);
}

void Form1::showMessage(const UpdateMessage& message) {
    // Once the window is gone, a message stands on its own.
    QWidget* owner = isVisible() ? this : nullptr;
    dialogs_.messageBox(owner, message.text, MessageButtons::Ok, message.icon, message.title);
}

// Only hides the window: run_ is its child and still watches the new player.
void Form1::unloadWindow() {
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    hide();
}

} // namespace lyravo

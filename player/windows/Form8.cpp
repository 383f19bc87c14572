/*
 * Shows a short message in the screen's lower right corner, fading in, holding and fading out
 * before it unloads itself. Three timers form a chain: the fade-in timer starts the hold timer,
 * which starts the fade-out timer, and one opacity counter serves both fades. The chain starts at
 * construction, not when the text is set, so the message should be shown right after the window is
 * opened.
 */
#include "player/windows/Form8.h"

#include "common/taskbar.h"
#include "common/textfit.h"
#include "common/twips.h"
#include "common/windowshape.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/pictures.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace lyravo {
namespace {

constexpr QSize kToastSize{3315, 1080};
constexpr QRect kMessageRect{240, 360, 2775, 495};
constexpr std::chrono::milliseconds kFadeStep{25};
constexpr std::chrono::milliseconds kHoldTime{2000};
// Counted from 0, the fade-in sets 8, 16 and so on up to 248; the 32nd step reaches 256 and ends
// it after about 800 milliseconds.
constexpr int kOpacityStep = 8;
constexpr int kOpaque = 255;
// Distances from the screen's right and bottom edges, in twips.
constexpr int kRightMarginTwips = 90;
constexpr int kBottomMarginTwips = 400 + 100;

} // namespace

Form8::Form8(Forms& forms)
    : Label1(new QLabel(QStringLiteral("Lyravo Player"), this))
    , Timer1(new QTimer(this))
    , Timer2(new QTimer(this))
    , Timer3(new QTimer(this))
    , forms_(forms) {
    // A tool window stays off the taskbar; showing it must not take the focus.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    keepOutOfTaskbar(*this);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Lyravo"));
    setFixedSize(twipsToScreenPixels(kToastSize));
    Label1->setGeometry(twipsToScreenPixels(kMessageRect));
    setUpMessageLabel(*Label1);

    SetTopmostWindow(*this, true);
    Notify = QStringLiteral("true");
    applyRoundedRegion(*this, 1);
    SetLayeredOpacity(*this, 0); // nothing shows until the first fade step
    // Must come after setFixedSize, because the position is worked out from the window's size.
    placeInCorner();

    Timer1->setInterval(kHoldTime);
    Timer2->setInterval(kFadeStep);
    Timer3->setInterval(kFadeStep);
    connect(Timer1, &QTimer::timeout, this, &Form8::hold);
    connect(Timer2, &QTimer::timeout, this, &Form8::fadeIn);
    connect(Timer3, &QTimer::timeout, this, &Form8::fadeOut);
    Timer2->start();
}

void Form8::showMessage(const QString& text) {
    setFittedText(*Label1, text);
    show();
}

void showToast(Forms& forms, const QString& text) {
    if (Form8* toast = forms.open<Form8>())
        toast->showMessage(text);
}

void Form8::placeInCorner() {
    const TwipsPerPixel perPixel = twipsPerPixel(QGuiApplication::primaryScreen());
    QSizeF screen = screenSizeInTwips(QGuiApplication::primaryScreen(), perPixel);
    // The main window's own screen measures, held as text and used as twips, take precedence over
    // the measured screen.
    if (const frmMain* main = forms_.find<frmMain>())
        screen = {main->ScreenWidth.toDouble(), main->ScreenHeight.toDouble()};
    const int widthTwips = pixelsToTwips(width(), perPixel.x);
    const int heightTwips = pixelsToTwips(height(), perPixel.y);
    // On a screen of 28800 by 16200 twips, a toast 3315 by 1080 gets its left edge at 28800 -
    // (3315 + 90) = 25395 and its top at 16200 - (1080 + 500) = 14620.
    move(twipsToPixels(screen.width() - (widthTwips + kRightMarginTwips),
                       screen.height() - (heightTwips + kBottomMarginTwips), perPixel));
}

void Form8::fadeIn() {
    opacity_ += kOpacityStep;
    // The value past 255 is not applied, so the toast holds at 248. The counter stays at 256, and
    // the first fade-out step brings it back to 248.
    if (opacity_ > kOpaque) {
        Timer2->stop();
        Timer1->start();
        return;
    }
    SetLayeredOpacity(*this, opacity_);
}

void Form8::hold() {
    // The timer repeats unless stopped, and would otherwise restart the fade-out timer every two
    // seconds.
    Timer1->stop();
    Timer3->start();
}

void Form8::fadeOut() {
    opacity_ -= kOpacityStep;
    // Zero is still applied as an opacity; the step after it goes negative and unloads the window.
    if (opacity_ < 0) {
        Timer3->stop();
        forms_.unload(this);
        return;
    }
    SetLayeredOpacity(*this, opacity_);
}

void Form8::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0.0, QColor(0x2b, 0x33, 0x42));
    background.setColorAt(1.0, QColor(0x12, 0x16, 0x1e));
    painter.fillRect(rect(), background);
    painter.setPen(QColor(0x3d, 0xa9, 0xfc));
    // A one-pixel outline covers one pixel more than the rectangle's width and height, so taking
    // off 2 leaves the border one pixel inside the right and bottom edges.
    painter.drawRect(rect().adjusted(0, 0, -2, -2));
}

// The window can close in any phase, so all three timers are stopped, whichever is running. Notify
// reads "true" from construction until this point.
void Form8::closeEvent(QCloseEvent* event) {
    Timer1->stop();
    Timer2->stop();
    Timer3->stop();
    Notify = QStringLiteral("false");
    QWidget::closeEvent(event);
}

} // namespace lyravo

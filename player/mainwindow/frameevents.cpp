// The window's side of its frame and size modes: its geometry in twips, the window events
// it hands to the frame, and the caption buttons' handlers, which change the size mode.

#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form6.h"

#include <QMouseEvent>
#include <QResizeEvent>

#include <cmath>

namespace lyravo {

void frmMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Coming back from minimised may leave the size unchanged, and then no resize event lays the
    // frame out, so it is done here.
    if (event->type() != QEvent::WindowStateChange)
        return;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if (change->oldState().testFlag(Qt::WindowMinimized) && !isMinimized())
        Form_Resize();
}

void frmMain::Form_Resize() {
    frame_.layOut();
}

void frmMain::loadSkinPictures() {
    frame_.loadSkinPictures();
}

void frmMain::mousePressEvent(QMouseEvent* event) {
    frame_.dragPress(event);
}

void frmMain::mouseMoveEvent(QMouseEvent* event) {
    // While the left button is held the pointer shape is left alone, so this handler does not
    // change it in mid-drag.
    if (!event->buttons().testFlag(Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    frame_.dragMove(event);
}

void frmMain::mouseReleaseEvent(QMouseEvent*) {
    frame_.dragRelease();
}

void frmMain::Picture3_MouseUp() {
    modes_.leaveMiniPlayer();
    // The button table marks this button as loading its own picture, so the pressed one stays
    // until this call replaces it.
    frame_.restoreNormalPicture(&MainFrame::Picture3);
    // Once the main window's unload has begun, an unloaded Form6 is not created and nothing is
    // minimised.
    if (Form6* taskbar = forms_.open<Form6>())
        taskbar->minimizePlayer();
}

// A double click on the top strip comes here too, so it also leaves the mini player before
// toggling.
void frmMain::Picture4_MouseUp() {
    modes_.leaveMiniPlayer();
    modes_.toggleMaximized(false);
}

void frmMain::Picture5_Click() {
    modes_.toggleMiniPlayer();
}

QRect frmMain::geometryTwips() const {
    return {pixelsToTwips(x(), twipsPerPixel_.x), pixelsToTwips(y(), twipsPerPixel_.y),
            pixelsToTwips(width(), twipsPerPixel_.x), pixelsToTwips(height(), twipsPerPixel_.y)};
}

void frmMain::resizeTwips(int width, int height) {
    resize(twipsToPixels(width, twipsPerPixel_.x), twipsToPixels(height, twipsPerPixel_.y));
}

void frmMain::moveTwips(double left, double top) {
    move(twipsToPixels(left, top, twipsPerPixel_));
}

namespace {

// Half of a length, to the nearest integer and a half to the even one.
double roundedHalf(double length) {
    return std::nearbyint(length / 2);
}

} // namespace

void frmMain::centreOnScreen(Halves halves) {
    const QRect window = geometryTwips();
    const double screenWidth = ScreenWidth.toDouble();
    const double screenHeight = ScreenHeight.toDouble();
    // The two ways can differ by a twip: with a screen width of 1005 and a window width of 503,
    // Exact gives 251, while the rounded halves give 502 - 252 = 250.
    if (halves == Halves::Exact)
        moveTwips((screenWidth - window.width()) / 2, (screenHeight - window.height()) / 2);
    else
        moveTwips(roundedHalf(screenWidth) - roundedHalf(window.width()),
                  roundedHalf(screenHeight) - roundedHalf(window.height()));
}

} // namespace lyravo

// The top frame: dragging and resizing the window with the pointer, the pointer shapes,
// and what the frame pieces do besides (hover end, maximise, close).

#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/modeflags.h"

#include <QCursor>
#include <QMouseEvent>

namespace lyravo {
namespace {

constexpr int kResizeBandPixels = 10;

} // namespace

void frmMain::connectFramePieces() {
    // These pieces, the title text and the window's own surface start the drag.
    for (PictureBox* piece : {Image1, Image3, Image6, Image9, Label1}) {
        connect(piece, &PictureBox::mouseDown, this, &frmMain::dragPress);
        connect(piece, &PictureBox::mouseMove, this, &frmMain::dragMove);
        connect(piece, &PictureBox::mouseUp, this, [this] { dragRelease(); });
    }
    connect(Image1, &PictureBox::mouseMove, this,
            [this] { endHover(TopFramePiece::TopLeftCorner); });
    connect(Image3, &PictureBox::mouseMove, this,
            [this] { endHover(TopFramePiece::TopRightCorner); });
    connect(Image6, &PictureBox::mouseMove, this, [this] { endHover(TopFramePiece::TopStrip); });
    connect(Image6, &PictureBox::doubleClick, this, [this] {
        if (!unloaded_)
            Picture4_MouseUp();
    });
    connect(Image5, &PictureBox::mouseUp, this, [this](QMouseEvent*, bool inside) {
        if (inside && !unloaded_)
            forms_.unload(this);
    });
}

void frmMain::mousePressEvent(QMouseEvent* event) {
    dragPress(event);
}

void frmMain::mouseMoveEvent(QMouseEvent* event) {
    if (!event->buttons().testFlag(Qt::LeftButton))
        setCursor(Qt::ArrowCursor);
    dragMove(event);
}

void frmMain::mouseReleaseEvent(QMouseEvent*) {
    dragRelease();
}

// Only the left button drags; a maximised or full-screen window stays where it is.
void frmMain::dragPress(QMouseEvent* event) {
    drag_.reset();
    if (isTrue(maximize) || isTrue(fullscreenb) || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint pointer = pointerTwips(*event);
    const QRect window = geometryTwips();
    const DragGrab grab = grabFrame(pointer, window, resizeBandTwips());
    if (grab.resizes()) {
        const QPoint placed = grabPointerPlacement(grab, pointer, window);
        QCursor::setPos(twipsToPixels(placed.x(), placed.y(), twipsPerPixel_));
    }
    drag_ = grab;
}

// Follows the pointer while the left button is held; the width changes before the height,
// and each change lays the frame out again.
void frmMain::dragMove(QMouseEvent* event) {
    if (!drag_)
        return;
    if (!event->buttons().testFlag(Qt::LeftButton) || unloaded_) {
        drag_.reset();
        return;
    }
    const QRect window = geometryTwips();
    const QRect next = dragGeometry(*drag_, pointerTwips(*event), window,
                                    {defaultplayerwidth, defaultplayerheight}, resizeBandTwips(),
                                    isTrue(miniplayer));
    if (!drag_->resizes()) {
        moveTwips(next.left(), next.top());
        return;
    }
    if (next.width() != window.width())
        resizeTwips(next.width(), window.height());
    if (next.height() != window.height())
        resizeTwips(next.width(), next.height());
}

void frmMain::dragRelease() {
    drag_.reset();
}

// The pointer's place on the screen.
QPoint frmMain::pointerTwips(const QMouseEvent& event) const {
    const QPoint pixels = event.globalPosition().toPoint();
    return {pixelsToTwips(pixels.x(), twipsPerPixel_.x),
            pixelsToTwips(pixels.y(), twipsPerPixel_.y)};
}

// The two bands along the right and bottom edges that resize: ten pixels each.
QSize frmMain::resizeBandTwips() const {
    return {pixelsToTwips(kResizeBandPixels, twipsPerPixel_.x),
            pixelsToTwips(kResizeBandPixels, twipsPerPixel_.y)};
}

} // namespace lyravo

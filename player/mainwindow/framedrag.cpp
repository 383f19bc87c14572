// The top frame: dragging and resizing the window with the pointer, the pointer shapes,
// and what the frame pieces do besides (hover end, maximise, close).

#include "common/windowdrag.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/mainwindow/mainframe.h"
#include "player/modeflags.h"

#include <QCursor>
#include <QMouseEvent>

namespace lyravo {
namespace {

constexpr int kResizeBandPixels = 10;

} // namespace

// The window is the connections' context: they end with it.
void MainFrame::connectFramePieces() {
    // These pieces, the title text and the window's own surface start the drag.
    for (PictureBox* piece : {Image1, Image3, Image6, Image9, Label1}) {
        QObject::connect(piece, &PictureBox::mouseDown, &main_,
                         [this](QMouseEvent* event) { dragPress(event); });
        QObject::connect(piece, &PictureBox::mouseMove, &main_,
                         [this](QMouseEvent* event) { dragMove(event); });
        QObject::connect(piece, &PictureBox::mouseUp, &main_, [this] { dragRelease(); });
    }
    QObject::connect(Image1, &PictureBox::mouseMove, &main_,
                     [this] { endHover(TopFramePiece::TopLeftCorner); });
    QObject::connect(Image3, &PictureBox::mouseMove, &main_,
                     [this] { endHover(TopFramePiece::TopRightCorner); });
    QObject::connect(Image6, &PictureBox::mouseMove, &main_,
                     [this] { endHover(TopFramePiece::TopStrip); });
    QObject::connect(Image6, &PictureBox::doubleClick, &main_, [this] {
        if (!main_.isUnloaded())
            main_.Picture4_MouseUp();
    });
    QObject::connect(Image5, &PictureBox::mouseUp, &main_, [this](QMouseEvent*, bool inside) {
        if (inside && !main_.isUnloaded())
            main_.forms().unload(&main_);
    });
}

// Only the left button drags; a maximised or full-screen window stays where it is.
void MainFrame::dragPress(QMouseEvent* event) {
    drag_.reset();
    if (main_.sizeModes().staysInPlace() || !event->buttons().testFlag(Qt::LeftButton))
        return;
    const QPoint pointer = pointerTwips(*event);
    const QRect window = main_.geometryTwips();
    const DragGrab grab =
        grabFrame(placeInWindowTwips(*event) + window.topLeft(), window, resizeBandTwips());
    qCDebug(lcWindowDrag) << "press at" << grab.offset << "twips in" << window.size()
                          << (grab.resizes() ? "resizes" : "moves");
    if (grab.resizes()) {
        const QPoint placed = grabPointerPlacement(grab, pointer, window);
        QCursor::setPos(twipsToPixels(placed.x(), placed.y(), main_.twipsPerPixel()));
    }
    drag_ = grab;
}

// Follows the pointer while the left button is held; the width changes before the height,
// and each change lays the frame out again. Where the window system moves and resizes
// windows itself, it takes the drag over at its first step.
void MainFrame::dragMove(QMouseEvent* event) {
    if (!drag_)
        return;
    if (!event->buttons().testFlag(Qt::LeftButton) || main_.isUnloaded()) {
        drag_.reset();
        return;
    }
    if (drag_->resizes())
        dragResize(pointerTwips(*event));
    else
        dragMoveWindow(pointerTwips(*event));
}

void MainFrame::dragMoveWindow(QPoint pointer) {
    if (startSystemMove(main_)) {
        drag_.reset(); // the window system moves the window until the button is up
        return;
    }
    const QRect next = dragGeometry(*drag_, pointer, main_.geometryTwips(), {}, {}, false);
    main_.moveTwips(next.left(), next.top());
}

// The first step sets the sides the drag does not hold to the smallest size; where the window
// system resizes windows, it follows the held edges from there and keeps the smallest size.
void MainFrame::dragResize(QPoint pointer) {
    const QRect window = main_.geometryTwips();
    const QSize minimum(main_.defaultplayerwidth, main_.defaultplayerheight);
    const bool miniplayer = isTrue(main_.miniplayer);
    const QRect next =
        dragGeometry(*drag_, pointer, window, minimum, resizeBandTwips(), miniplayer);
    if (next.width() != window.width())
        main_.resizeTwips(next.width(), window.height());
    if (next.height() != window.height())
        main_.resizeTwips(next.width(), next.height());
    if (!miniplayer && startSystemResize(main_, resizeEdges(*drag_),
                                         twipsToPixels(minimum, main_.twipsPerPixel())))
        drag_.reset();
}

void MainFrame::dragRelease() {
    drag_.reset();
}

// The pointer's place on the screen.
QPoint MainFrame::pointerTwips(const QMouseEvent& event) const {
    const QPoint pixels = event.globalPosition().toPoint();
    const TwipsPerPixel& perPixel = main_.twipsPerPixel();
    return {pixelsToTwips(pixels.x(), perPixel.x), pixelsToTwips(pixels.y(), perPixel.y)};
}

// The pointer's place in the window, from the window's own coordinates: on Wayland a window
// does not know where it is on the screen, so the pointer's screen position and the window's
// geometry do not match there.
QPoint MainFrame::placeInWindowTwips(const QMouseEvent& event) const {
    const QPoint pixels = main_.mapFromGlobal(event.globalPosition().toPoint());
    const TwipsPerPixel& perPixel = main_.twipsPerPixel();
    return {pixelsToTwips(pixels.x(), perPixel.x), pixelsToTwips(pixels.y(), perPixel.y)};
}

// The two bands along the right and bottom edges that resize: ten pixels each.
QSize MainFrame::resizeBandTwips() const {
    const TwipsPerPixel& perPixel = main_.twipsPerPixel();
    return {pixelsToTwips(kResizeBandPixels, perPixel.x),
            pixelsToTwips(kResizeBandPixels, perPixel.y)};
}

} // namespace lyravo

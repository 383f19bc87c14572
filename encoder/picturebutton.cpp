/*
 * Shows a button as stacked picture labels and turns pointer events into which of them is visible.
 * A left press sets down_, and until the left release clears it showHover() and resetHover() do
 * nothing, so the pressed picture stays. The release then restores the resting look and emits
 * released().
 */
#include "encoder/picturebutton.h"

#include "common/accessiblebutton.h"

#include <QMouseEvent>

namespace lyravo::encoder {

PictureButton::PictureButton(QWidget& window, Hover hoverKind, const Pictures& pictures,
                             const QString& name)
    : QWidget(&window)
    , hoverKind_(hoverKind) {
    // Has to come before addPicture(), which subtracts pos() to turn window coordinates into the
    // button's own. With places starting at (10,10) and (12,12), the button sits at (10,10) and
    // its pressed label at (2,2).
    setGeometry(pictures.place.united(pictures.pressedPlace));
    // Without tracking, moves arrive only while a mouse button is held, and mouseMoveEvent() could
    // not bring back a hover picture that resetHover() had hidden under a resting pointer.
    setMouseTracking(true);
    presentAsButton(*this, name);
    setFocusPolicy(Qt::TabFocus);
    normal = addPicture(pictures.normal, pictures.place);
    hover = hoverKind == Hover::PressOnly ? nullptr : addPicture(pictures.hover, pictures.place);
    pressed = addPicture(pictures.pressed, pictures.pressedPlace);
    if (hover)
        hover->hide();
    pressed->hide();
}

QLabel* PictureButton::addPicture(const QPixmap& picture, QRect placeInWindow) {
    auto* label = new QLabel(this);
    label->setGeometry(placeInWindow.translated(-pos()));
    label->setPixmap(picture);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void PictureButton::showHover() {
    if (!hover || down_)
        return;
    if (hoverKind_ == Hover::Swap)
        normal->hide();
    hover->show();
    hover->raise();
}

void PictureButton::resetHover() {
    if (!hover || down_)
        return;
    hover->hide();
    if (hoverKind_ == Hover::Swap)
        normal->show();
}

void PictureButton::enterEvent(QEnterEvent*) {
    showHover();
}

void PictureButton::mouseMoveEvent(QMouseEvent*) {
    // Tracked moves come only while the pointer is over the button.
    if (hover && hover->isHidden())
        showHover();
}

void PictureButton::leaveEvent(QEvent*) {
    resetHover();
}

void PictureButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    down_ = true;
    pressed->show();
    pressed->raise();
    if (hover)
        hover->hide();
    if (hoverKind_ == Hover::Swap)
        normal->hide();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !down_)
        return;
    // Cleared first, since both calls below return early while it is set.
    down_ = false;
    pressed->hide();
    if (hover && !hideHoverAfterRelease_)
        showHover();
    else
        resetHover();
    Q_EMIT released();
}

} // namespace lyravo::encoder

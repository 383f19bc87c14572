#include "player/chrome/picturebox.h"

#include "common/scaledpicture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace lyravo {

PictureBox::PictureBox(Fit fit, QWidget* parent)
    : QLabel(parent)
    , fit_(fit) {
    setMouseTracking(true);
    setScaledContents(fit == Fit::Stretch);
}

bool PictureBox::loadPicture(const QString& path) {
    const QImage image = readPictureForRatio(path, devicePixelRatioF());
    if (image.isNull())
        return false;
    setPixmap(QPixmap::fromImage(image));
    pictureFile_ = path;
    // A corner takes its picture's size in logical pixels, whichever scale it was drawn for.
    if (fit_ == Fit::OwnSize)
        resize(image.deviceIndependentSize().toSize());
    return true;
}

void PictureBox::setTextCovered(bool covered) {
    if (covered == textCovered_)
        return;
    textCovered_ = covered;
    update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
    const QPixmap shown = pixmap();
    if (shown.isNull()) {
        if (!textCovered_)
            QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRectF target = fit_ == Fit::Stretch
                              ? QRectF(rect())
                              : QRectF(QPointF(0, 0), shown.deviceIndependentSize());
    drawPicture(painter, target, shown);
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT mouseDown(event);
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT mouseMove(event);
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT mouseUp(event, rect().contains(event->position().toPoint()));
}

// The second press of a double click is still a press: a button pressed twice acts twice.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    Q_EMIT doubleClick(event);
    Q_EMIT mouseDown(event);
}

} // namespace lyravo

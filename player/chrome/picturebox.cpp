#include "player/chrome/picturebox.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPixmap>

namespace lyravo {

PictureBox::PictureBox(Fit fit, QWidget* parent)
    : QLabel(parent)
    , fit_(fit) {
    setMouseTracking(true);
    setScaledContents(fit == Fit::Stretch);
}

bool PictureBox::loadPicture(const QString& path) {
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    setPixmap(QPixmap::fromImage(image));
    pictureFile_ = path;
    if (fit_ == Fit::OwnSize)
        resize(image.size());
    return true;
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

/*
 * Prepares the frameless cards and their message labels, and draws the program's artwork with
 * QPainter instead of loading image files. paintMark is shared by the card background and the
 * icon, so a change to it shows in both; its measures all follow from the radius. ClickableLabel
 * turns a press and a release into one signal, with pressed_ carrying the state between the two
 * events.
 */
#include "player/windows/pictures.h"

#include "common/taskbar.h"
#include "common/textfit.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

namespace lyravo {

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    // Set anew by every press, so pressing another button while the left one is held cancels the
    // click.
    pressed_ = event->button() == Qt::LeftButton;
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the label that took the press, even when the mouse has left it,
    // hence the test against the label's own rectangle.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    // Reset before the signal, after which no member is touched, as a slot may close the window or
    // run an event loop.
    pressed_ = false;
    if (click)
        Q_EMIT clicked();
}

void setUpLoadingWindow(QWidget& window) {
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    keepOutOfTaskbar(window);
    window.setWindowTitle(QStringLiteral("Loading Lyravo..."));
    window.setFixedSize(kLoadingWindowSize);
    // Needs the final size, so it follows setFixedSize.
    centreOnWorkArea(window);
}

void setUpMessageLabel(QLabel& label) {
    // Messages come from the page and from links: shown as text, never as markup.
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignCenter);
    label.setStyleSheet(QStringLiteral("color: white;"));
    // The font is the label's own, not its style sheet's, so a long text can be set smaller.
    QFont font = label.font();
    font.setFamily(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setBold(true);
    label.setFont(font);
    // Sets the label's present text again, now measured in the bold font chosen above.
    setFittedText(label, label.text());
}

void centreOnWorkArea(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect area(QPoint(), window.size());
        // In a work area of 1920 × 1040 at the origin, a 498 × 214 window lands at (711, 413),
        // with equal margins on opposite sides. Without a primary screen the window stays where it
        // is.
        area.moveCenter(screen->availableGeometry().center());
        window.move(area.topLeft());
    }
}

namespace {

// The program's mark: a ring with a play triangle, centred on `centre`, `radius` across.
void paintMark(QPainter& painter, QPointF centre, qreal radius) {
    painter.setPen(QPen(QColor(0x3d, 0xa9, 0xfc), radius / 8.4));
    painter.setBrush(Qt::NoBrush);
    // The two values are radii: at 42 the ring is 84 wide along the middle of its line, which is 5
    // thick.
    painter.drawEllipse(centre, radius, radius);
    QPainterPath triangle;
    triangle.moveTo(centre + QPointF(-radius / 3, -radius / 1.9));
    triangle.lineTo(centre + QPointF(radius / 1.75, 0));
    triangle.lineTo(centre + QPointF(-radius / 3, radius / 1.9));
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(0x3d, 0xa9, 0xfc));
}

} // namespace

void paintLoadingBackground(QPainter& painter, const QRect& area) {
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(0x23, 0x2a, 0x36));
    sky.setColorAt(1.0, QColor(0x0d, 0x10, 0x16));
    painter.fillRect(area, sky);

    // The mark, the name beside it.
    paintMark(painter, QPointF(area.left() + 96, area.top() + 92), 42);

    QFont font(QStringLiteral("Arial"), 34, QFont::Bold);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The box runs from 56 to 128 below the top, so its middle is at 92, level with the centre of
    // the mark.
    painter.drawText(QRect(area.left() + 160, area.top() + 56, 320, 72),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Lyravo"));
    painter.setPen(QPen(QColor(0x3d, 0xa9, 0xfc, 120), 1));
    painter.drawLine(area.left() + 16, area.top() + 150, area.right() - 16, area.top() + 150);
}

QIcon programIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x17, 0x1c, 0x25));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size / 5.0, size / 5.0);
        // Sets its own pen and brush, so the NoPen above holds for the rounded square only.
        paintMark(painter, QPointF(size / 2.0, size / 2.0), size * 0.36);
        // Painting has to be finished before the icon takes the picture.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

QPixmap closePicture(QSize size) {
    // Drawn for the screen's density, so the cross stays sharp on a high-density screen.
    const qreal ratio = qGuiApp->devicePixelRatio();
    QPixmap picture(size * ratio);
    // From here on the painter works in layout units, so the cross is computed from size, not from
    // the larger pixel count.
    picture.setDevicePixelRatio(ratio);
    picture.fill(QColor(0x23, 0x2a, 0x36));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xd0, 0xd6, 0xe0), 1.6));
    // A square cross in the middle, whatever the picture's proportions.
    const qreal side = qMin(size.width(), size.height()) - 7;
    QRectF cross(0, 0, side, side);
    cross.moveCenter(QRectF(QPointF(0, 0), size).center());
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
    return picture;
}

} // namespace lyravo

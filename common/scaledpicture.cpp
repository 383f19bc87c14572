/*
 * Loads a picture in the variant that suits the screen's pixel ratio, and paints pictures sharply.
 * A variant sits beside the 1× file under a name with its scale, and is used only if its size
 * fits; otherwise the 1× picture serves.
 */
#include "common/scaledpicture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QRectF>

#include <cmath>

namespace lyravo {
namespace {

// A variant's side is the 1× side times the scale, rounded either way (1.5 × 73 = 109.5).
bool sideMatches(int side, int baseSide, double scale) {
    // For 109.5 both 109 and 110 pass, while 108 and 111 are 1.5 away and fail.
    return std::abs(side - baseSide * scale) < 1.0;
}

QImage readImage(const QString& path) {
    QImageReader reader(path);
    return reader.read();
}

} // namespace

QString scaledPictureFile(const QString& path, double scale) {
    if (scale == 1.0)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    qsizetype dot = path.lastIndexOf(u'.');
    if (dot <= slash + 1)
        dot = path.size();
    return path.left(dot) + u'@' + QString::number(scale) + u'x' + path.mid(dot);
}

QImage readPictureForRatio(const QString& path, qreal ratio) {
    QImage base = readImage(path);
    if (base.isNull() || ratio <= 1.0)
        return base;
    // The early stop relies on kPictureScales rising. Unreadable or misfitting variants are
    // skipped, so a larger one may be taken, or a smaller one kept.
    QImage best;
    double bestScale = 1.0;
    for (const double scale : kPictureScales) {
        if (bestScale >= ratio - 0.01)
            break; // the smallest scale that covers the screen is the sharpest without waste
        QImage variant = readImage(scaledPictureFile(path, scale));
        if (variant.isNull() || !sideMatches(variant.width(), base.width(), scale) ||
            !sideMatches(variant.height(), base.height(), scale))
            continue;
        best = std::move(variant);
        bestScale = scale;
    }
    if (best.isNull())
        return base;
    // Keeps the logical size: 120 pixels at 1.5 still lay out as 80.
    best.setDevicePixelRatio(bestScale);
    return best;
}

QPixmap pixmapForRatio(const QString& path, qreal ratio) {
    return QPixmap::fromImage(readPictureForRatio(path, ratio));
}

void drawPicture(QPainter& painter, const QRectF& target, const QPixmap& picture) {
    if (picture.isNull())
        return;
    const qreal deviceRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QSizeF devicePixels = target.size() * deviceRatio;
    // A 40-unit target at ratio 1.5 covers 60 device pixels, so a 60-pixel picture is drawn
    // without smoothing, which would only blur it.
    const bool pixelForPixel = std::abs(devicePixels.width() - picture.width()) < 1.0 &&
                               std::abs(devicePixels.height() - picture.height()) < 1.0;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !pixelForPixel);
    painter.drawPixmap(target, picture, QRectF(picture.rect()));
    painter.restore();
}

} // namespace lyravo

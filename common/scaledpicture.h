#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;

namespace lyravo {

// Pictures drawn by us come in one file per device pixel ratio beside the 1× file:
// "close.bmp", "close@1.5x.bmp", "close@2x.bmp". A downloaded skin may hold the 1× file alone.
inline constexpr double kPictureScales[] = {1.5, 2.0};

// "folder/name.ext" drawn for `scale`: "folder/name@2x.ext"; the 1× path for a scale of 1.
QString scaledPictureFile(const QString& path, double scale);

// Reads the picture at `path` for a screen of `ratio` device pixels per logical pixel: the
// file drawn for the smallest scale that is at least `ratio` (the largest one when none is),
// with its device pixel ratio set, so it shows at the 1× picture's logical size. A variant
// whose size does not match the 1× picture's at its scale is not the same picture and is
// passed over. Null when the 1× file cannot be read: the variants never stand in for it.
QImage readPictureForRatio(const QString& path, qreal ratio);
QPixmap pixmapForRatio(const QString& path, qreal ratio);

// Draws `picture` over `target` (logical): pixel for pixel where the picture was drawn for
// the painter's device pixel ratio, smoothly scaled where it was not (a 1× picture on a 2×
// screen, or a picture stretched over a larger box).
void drawPicture(QPainter& painter, const QRectF& target, const QPixmap& picture);

} // namespace lyravo

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;

namespace lyravo {

// Window geometry is kept in twips (1/1440 inch). One place converts, with the screen's
// twips per pixel (1440 / logical DPI: 15 at 96 DPI), rounding to the nearest pixel.
struct TwipsPerPixel {
    double x = 15.0;
    double y = 15.0;
};

TwipsPerPixel twipsPerPixel(const QScreen* screen);
int twipsToPixels(int twips, double perPixel);
int pixelsToTwips(int pixels, double perPixel);
// The screen's size in twips; 0 × 0 without a screen.
QSize screenSizeInTwips(const QScreen* screen, const TwipsPerPixel& perPixel);
// A window position given in twips, as pixels.
QPoint twipsToPixels(double left, double top, const TwipsPerPixel& perPixel);
// A size and a rectangle given in twips, as pixels. Left, top, width and height are each
// converted on their own, the way a window's position and size properties are.
QSize twipsToPixels(QSize twips, const TwipsPerPixel& perPixel);
QRect twipsToPixels(const QRect& twips, const TwipsPerPixel& perPixel);
// The same with the primary screen's twips per pixel.
QSize twipsToScreenPixels(QSize twips);
QRect twipsToScreenPixels(const QRect& twips);

} // namespace lyravo

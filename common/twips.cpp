/*
 * Converts between twips and pixels: the point, size and rectangle forms all go through the one
 * scalar twipsToPixels, so the same rounding applies to each coordinate.
 */
#include "common/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace lyravo {

TwipsPerPixel twipsPerPixel(const QScreen* screen) {
    // Without a usable DPI the default of 15 applies, which also keeps zero from becoming a
    // divisor.
    if (!screen || screen->logicalDotsPerInchX() <= 0 || screen->logicalDotsPerInchY() <= 0)
        return {};
    return {1440.0 / screen->logicalDotsPerInchX(), 1440.0 / screen->logicalDotsPerInchY()};
}

int twipsToPixels(int twips, double perPixel) {
    // At 15 per pixel, 22 twips give 1 and 23 give 2; halves round away from zero.
    return static_cast<int>(std::lround(twips / perPixel));
}

int pixelsToTwips(int pixels, double perPixel) {
    return static_cast<int>(std::lround(pixels * perPixel));
}

QSize screenSizeInTwips(const QScreen* screen, const TwipsPerPixel& perPixel) {
    const QSize pixels = screen ? screen->size() : QSize(0, 0);
    return {pixelsToTwips(pixels.width(), perPixel.x), pixelsToTwips(pixels.height(), perPixel.y)};
}

QPoint twipsToPixels(double left, double top, const TwipsPerPixel& perPixel) {
    return {twipsToPixels(static_cast<int>(std::lround(left)), perPixel.x),
            twipsToPixels(static_cast<int>(std::lround(top)), perPixel.y)};
}

QSize twipsToPixels(QSize twips, const TwipsPerPixel& perPixel) {
    return {twipsToPixels(twips.width(), perPixel.x), twipsToPixels(twips.height(), perPixel.y)};
}

QRect twipsToPixels(const QRect& twips, const TwipsPerPixel& perPixel) {
    // Left 8 and width 8 at 15 become 1 and 1, so the right side lies at 2, although 16 twips
    // converted alone give 1.
    return {twipsToPixels(twips.left(), perPixel.x), twipsToPixels(twips.top(), perPixel.y),
            twipsToPixels(twips.width(), perPixel.x), twipsToPixels(twips.height(), perPixel.y)};
}

QSize twipsToScreenPixels(QSize twips) {
    return twipsToPixels(twips, twipsPerPixel(QGuiApplication::primaryScreen()));
}

QRect twipsToScreenPixels(const QRect& twips) {
    return twipsToPixels(twips, twipsPerPixel(QGuiApplication::primaryScreen()));
}

} // namespace lyravo

#include "common/twips.h"

#include <QScreen>

#include <cmath>

namespace lyravo {

TwipsPerPixel twipsPerPixel(const QScreen* screen) {
    if (!screen || screen->logicalDotsPerInchX() <= 0 || screen->logicalDotsPerInchY() <= 0)
        return {};
    return {1440.0 / screen->logicalDotsPerInchX(), 1440.0 / screen->logicalDotsPerInchY()};
}

int twipsToPixels(int twips, double perPixel) {
    return static_cast<int>(std::lround(twips / perPixel));
}

int pixelsToTwips(int pixels, double perPixel) {
    return static_cast<int>(std::lround(pixels * perPixel));
}

} // namespace lyravo

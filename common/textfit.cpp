/*
 * Fits one line of text into a fixed box by measuring it, trying smaller fonts and at last eliding
 * it. setFittedText stores the label's first font in a dynamic property and starts from it on each
 * call, so a label shrunk for a long text returns to full size for a short one. shownTextRect
 * measures the font and text the label holds at that moment.
 */
#include "common/textfit.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QStyle>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace lyravo {
namespace {

// The label's own font, before any fitting made it smaller.
constexpr char kDesignFont[] = "lyravoDesignFont";

// Text drawn at a fractional scale can come out a little wider than measured.
constexpr qreal kSlack = 1.0;

QSizeF textSize(const QString& text, const QFont& font, const QPaintDevice* device) {
    const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
    return {metrics.horizontalAdvance(text), metrics.height()};
}

bool fits(QSizeF text, QSizeF place) {
    // The slack works both ways: the width must leave a pixel spare, while the height may be a
    // pixel over.
    return text.width() + kSlack <= place.width() && text.height() <= place.height() + kSlack;
}

QFont withScale(const QFont& font, double scale) {
    QFont smaller = font;
    // A font set in points reports a pixel size of -1 and is scaled in points instead.
    if (font.pixelSize() > 0)
        smaller.setPixelSize(std::max(1, static_cast<int>(std::floor(font.pixelSize() * scale))));
    else
        smaller.setPointSizeF(font.pointSizeF() * scale);
    return smaller;
}

} // namespace

FittedText fitText(const QString& text, const QFont& font, QSizeF place,
                   const QPaintDevice* device) {
    if (text.isEmpty() || fits(textSize(text, font, device), place))
        return {font, text};
    // The larger limit wins: at 12 pixels 7/12 is 0.58, so 0.75 holds; at 8 pixels 7/8 gives
    // 0.875. At 7 pixels or less the loop never runs.
    const double floor = std::max(kSmallestTextShare,
                                  kSmallestTextPixels / std::max(1, QFontInfo(font).pixelSize()));
    QFont smaller = font;
    // Repeated subtraction drifts slightly, and the tolerance keeps the last step at 0.75 from
    // being missed.
    for (double scale = 0.95; scale >= floor - 1e-9; scale -= 0.05) {
        smaller = withScale(font, scale);
        if (fits(textSize(text, smaller, device), place))
            return {smaller, text};
    }
    const QFontMetricsF metrics = device ? QFontMetricsF(smaller, device) : QFontMetricsF(smaller);
    return {smaller, metrics.elidedText(text, Qt::ElideRight, place.width() - kSlack)};
}

void setFittedText(QLabel& label, const QString& text, int width) {
    QVariant design = label.property(kDesignFont);
    if (!design.isValid()) {
        design = label.font();
        label.setProperty(kDesignFont, design);
    }
    const QRect box = label.contentsRect();
    const QSizeF place(width < 0 ? box.width() : std::min(width, box.width()), box.height());
    const FittedText fitted = fitText(text, design.value<QFont>(), place, &label);
    label.setFont(fitted.font);
    label.setText(fitted.text);
    // Assistive technology reads the whole text, not the elided one.
    if (fitted.text != text)
        label.setToolTip(text);
    else
        label.setToolTip(QString());
}

QRect shownTextRect(const QLabel& label) {
    const QFontMetricsF metrics(label.font(), &label);
    const QSize text(static_cast<int>(std::ceil(metrics.horizontalAdvance(label.text()))),
                     static_cast<int>(std::ceil(metrics.height())));
    const Qt::Alignment alignment =
        QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    // The box is in the label's own coordinates until its position is added.
    return QStyle::alignedRect(label.layoutDirection(), alignment, text, label.contentsRect())
        .translated(label.pos());
}

} // namespace lyravo

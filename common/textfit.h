#pragma once

#include <QFont>
#include <QRect>
#include <QSizeF>
#include <QString>

class QLabel;
class QPaintDevice;

namespace lyravo {

// Places given in twips were sized for narrower fonts than many desktops have. Text in a
// fixed place is set smaller, down to a floor, until it fits; what does not fit even then
// is elided.
struct FittedText {
    QFont font;
    QString text;
};

// The smallest size text is set in to make it fit: this share of its own size, never below
// kSmallestTextPixels.
inline constexpr double kSmallestTextShare = 0.75;
inline constexpr double kSmallestTextPixels = 7.0;

// `text` in `font`, or smaller, within `place` (logical pixels) on `device` (the screen's
// metrics when null).
FittedText fitText(const QString& text, const QFont& font, QSizeF place,
                   const QPaintDevice* device = nullptr);

// Sets `text` on the label, fitted to its own box, or to the first `width` pixels of it where
// a neighbour's text takes the rest. The label's font is its design font: call again with
// each new text.
void setFittedText(QLabel& label, const QString& text, int width = -1);

// Where the label's text shows, in its parent's coordinates: the text's own extent aligned
// in the label's box as the label aligns it (one line of text).
QRect shownTextRect(const QLabel& label);

} // namespace lyravo

#pragma once

#include <QIcon>
#include <QLabel>
#include <QPixmap>

class QPainter;

namespace lyravo {

// A picture control that reports a click: pressed and released over it.
class ClickableLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

// The splash, the loading window and the error dialog are one kind of frameless card:
// 498 × 214 pixels, caption "Loading Lyravo...", the drawn background below, centred on
// the screen.
inline constexpr QSize kLoadingWindowSize{498, 214};
void setUpLoadingWindow(QWidget& window);
// Centres the window on the primary screen's work area (the screen less its panels).
void centreOnWorkArea(QWidget& window);

// The message line of the cards and the toast: white Arial bold, centred, on the picture,
// its text fitted to the label's box (set the box first; later texts through setFittedText).
void setUpMessageLabel(QLabel& label);

// Built-in artwork of the splash and loading windows, drawn rather than shipped.
void paintLoadingBackground(QPainter& painter, const QRect& area);
QPixmap closePicture(QSize size);
// The program's icon, shown by its windows and its taskbar button.
QIcon programIcon();

} // namespace lyravo

#pragma once

#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

namespace lyravo::encoder {

// One picture button of the encoder window: its normal, hover and pressed pictures, each a
// label of its own at its own place, and the handling of pointer and buttons for all three.
// The pictures let the pointer through to this control, which covers them all.
//   Swap: the hover picture replaces the normal one (encode, upload).
//   OnTop: the hover picture lies over the normal one (output folder, minimise, close).
//   PressOnly: no hover picture (the two choose buttons).
class PictureButton final : public QWidget {
    Q_OBJECT
public:
    enum class Hover { Swap, OnTop, PressOnly };
    struct Pictures {
        QPixmap normal;
        QPixmap hover;
        QPixmap pressed;
        QRect place;        // of the normal and hover pictures, in the window
        QRect pressedPlace; // of the pressed picture, in the window
    };

    // `name`: what assistive technology calls the button; Tab reaches it.
    PictureButton(QWidget& window, Hover hover, const Pictures& pictures, const QString& name);

    QLabel* normal;
    QLabel* hover; // nullptr for PressOnly
    QLabel* pressed;

    // The pointer moved on to the background: the hover picture goes, the normal one shows.
    void resetHover();
    // After its release, minimise hides the hover picture too (the window goes away).
    void setHideHoverAfterRelease(bool hide) { hideHoverAfterRelease_ = hide; }

Q_SIGNALS:
    // The left button was released after a press on the button: its action.
    void released();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QLabel* addPicture(const QPixmap& picture, QRect placeInWindow);
    void showHover();

    Hover hoverKind_;
    bool hideHoverAfterRelease_ = false;
    bool down_ = false;
};

} // namespace lyravo::encoder

#pragma once

#include <QLabel>

namespace lyravo {

// A picture control of the window frame: a corner, strip, edge, button or the title text.
// It shows its picture at the picture's own size or stretched over its box, and reports
// the pointer to its window. Pictures are read for the screen's device pixel ratio (the
// "@2x" files beside the skin's own); a skin with 1× pictures only is scaled smoothly. Mouse
// tracking is on, so moves arrive with no button held too; while a button is held, Qt's implicit
// grab sends the moves and the release here wherever the pointer is.
class PictureBox final : public QLabel {
    Q_OBJECT
public:
    enum class Fit { OwnSize, Stretch };

    PictureBox(Fit fit, QWidget* parent);

    // Shows the picture read from the file at this moment (nothing is cached); a file that
    // is missing or cannot be read as a picture leaves the current picture. True when the
    // picture changed.
    bool loadPicture(const QString& path);
    // The title text stays in its place under the transport buttons but is not drawn while
    // they cover it, so no part of it shows between them.
    void setTextCovered(bool covered);
    bool textCovered() const { return textCovered_; }
    Fit fit() const { return fit_; }
    // The file the shown picture came from.
    const QString& pictureFile() const { return pictureFile_; }

Q_SIGNALS:
    void mouseDown(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    // `inside`: the pointer is over this control at the release.
    void mouseUp(QMouseEvent* event, bool inside);
    // Comes before the mouseDown of the double click's second press.
    void doubleClick(QMouseEvent* event);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Fit fit_;
    QString pictureFile_;
    bool textCovered_ = false;
};

} // namespace lyravo

#pragma once

#include "player/chrome/dragresize.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QMouseEvent;
class QWidget;

namespace lyravo {

class PictureBox;
class frmMain;
enum class TopFramePiece;

// The main window's frame around its browser: the pictures of the corners, strips and edges,
// the title text and the picture buttons, their layout for the window's size, the rounded
// shape, and the press-and-drag routine that moves and resizes the window. The window keeps
// the state it works on (the skin, the size modes); the frame reads it from there.
class MainFrame {
public:
    explicit MainFrame(frmMain& main);

    // Makes every piece and button with its built-in picture, over the browser's view, and
    // connects them. The window's twips per pixel must be known.
    void create();

    // The layout pass: places the frame, the buttons and the browser for the window's size.
    void layOut();
    // The window's rounded shape for its current size.
    void round();
    // The frame pictures and the buttons' normal pictures from the applied skin; a picture
    // that cannot be loaded stays as it is.
    void loadSkinPictures();
    // The button's normal picture for the window's state.
    void restoreNormalPicture(PictureBox* MainFrame::*button);

    // The mini player's caption: the play and pause buttons, with back and forward beside
    // them or left out, in place of the title text.
    void showMiniPlayerButtons(bool backAndForward);
    // The normal caption: the title text, no transport buttons.
    void showTitleText();

    // The press-and-drag routine, for the frame pieces and the window's own surface.
    void dragPress(QMouseEvent* event);
    void dragMove(QMouseEvent* event);
    void dragRelease();

    // The frame: corners, strips and edges, the invisible size grip and the title text.
    PictureBox* Image1 = nullptr; // top-left corner
    PictureBox* Image2 = nullptr; // right edge
    PictureBox* Image3 = nullptr; // top-right corner
    PictureBox* Image4 = nullptr; // bottom-right corner
    PictureBox* Image5 = nullptr; // bottom strip
    PictureBox* Image6 = nullptr; // top strip
    PictureBox* Image7 = nullptr; // left edge
    PictureBox* Image8 = nullptr; // bottom-left corner
    PictureBox* Image9 = nullptr; // size grip
    PictureBox* Label1 = nullptr; // title text
    // The picture buttons: caption buttons at the top right, transport at the top left.
    PictureBox* Picture2 = nullptr; // close
    PictureBox* Picture3 = nullptr; // minimize
    PictureBox* Picture4 = nullptr; // maximize / restore
    PictureBox* Picture5 = nullptr; // collapse (mini player)
    PictureBox* Picture6 = nullptr; // back
    PictureBox* Picture7 = nullptr; // play
    PictureBox* Picture8 = nullptr; // pause
    PictureBox* Picture9 = nullptr; // forward

private:
    void createPieces();
    void createTitleText();
    void coverTitleText();
    void createButtons();
    void connectButtons();
    void connectFramePieces();
    void placeTwips(QWidget& control, const QRect& twips);
    void moveControlTwips(QWidget& control, QPoint twips);
    QString skinPicture(const QString& file) const;
    void loadButtonSkinPictures();
    // The pointer crossed a top frame piece: the buttons whose hover that ends show their
    // normal pictures again.
    void endHover(TopFramePiece crossed);

    void dragMoveWindow(QPoint pointer);
    void dragResize(QPoint pointer);
    QPoint pointerTwips(const QMouseEvent& event) const;
    QPoint placeInWindowTwips(const QMouseEvent& event) const;
    QSize resizeBandTwips() const;

    frmMain& main_;
    std::optional<DragGrab> drag_; // from a press on the frame until the left button is up
};

} // namespace lyravo

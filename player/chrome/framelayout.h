#pragma once

#include <QFlags>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace lyravo {

// The main window's frame, in twips. The numbers are the design of the built-in pictures:
// corners 1815 × 1095, edges 825 wide, top strip 1095 and bottom strip 1020 high. The
// right-hand and bottom pieces end a pixel or two short of the window's edge; the rounded
// region cuts the rest.
namespace frame {

inline constexpr QRect kTitleText{990, 90, 930, 195};
inline constexpr int kButtonTop = 80;
inline constexpr QSize kButtonSize{330, 195};
inline constexpr QSize kCloseButtonSize{350, 195};
// Where the transport buttons sit in the normal size: back, play, pause, forward.
inline constexpr int kBackLeft = 1040;
inline constexpr int kPlayLeft = 1410;
inline constexpr int kPauseLeft = 1800;
inline constexpr int kForwardLeft = 2190;
inline constexpr QPoint kBrowserTopLeft{80, 340};
// A maximised window leaves this much of the screen free at the bottom.
inline constexpr int kMaximizedBottomGap = 390;

} // namespace frame

// Everything whose place or size follows the window's size W × H. Corners take the size of
// their picture, so only their top-left corner is given; the top-left corner, the title
// text and the transport buttons never move with the size.
struct FrameLayout {
    QRect browser;
    int closeLeft = 0;
    int maximizeLeft = 0;
    int minimizeLeft = 0;
    int collapseLeft = 0;
    QPoint topRightCorner;
    QRect rightEdge;
    QRect leftEdge;
    QRect topStrip;
    QPoint bottomRightCorner;
    QRect bottomStrip;
    QPoint bottomLeftCorner;
    QRect sizeGrip;
};

FrameLayout frameLayout(QSize window);

// The built-in picture of a frame piece or button ("frametopleft.jpg", "close.bmp"): each
// shows one until a skin replaces it.
QString builtInPicture(QStringView file);

// The top frame pieces whose crossing ends the hover of the buttons.
enum class TopFramePiece {
    TopLeftCorner = 0x1,
    TopRightCorner = 0x2,
    TopStrip = 0x4,
};
Q_DECLARE_FLAGS(TopFramePieces, TopFramePiece)
Q_DECLARE_OPERATORS_FOR_FLAGS(TopFramePieces)

} // namespace lyravo

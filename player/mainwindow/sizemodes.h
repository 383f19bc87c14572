#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace lyravo {

class frmMain;

// The sizes of the player window: normal, maximised, full screen and the always-on-top mini
// player, whose layout follows the kind of media playing. It holds the mode flags ("true" or
// "false" as texts) and the sizes the window comes back to, and carries out the changes
// between the modes on the window it belongs to.
class SizeModes {
public:
    explicit SizeModes(frmMain& main);

    // Opens the mini player for the announced kind of media, or closes it while it is locked
    // in its reduced shape.
    void toggleMiniPlayer();
    // Closes the mini player first when a caption button changes the window's size.
    void leaveMiniPlayer();
    // Maximised ⇄ normal size; `tellPage` makes the page calls of the "fullscreen" command.
    void toggleMaximized(bool tellPage);
    // Reshapes, centres and unlocks the locked mini player.
    void leaveReducedShape();

    // A maximised or full-screen window is not dragged or resized.
    bool staysInPlace() const;
    // Neither maximised, nor the mini player, nor full screen.
    bool isNormalSize() const;

    QString maximize = QStringLiteral("false");
    QString miniplayer = QStringLiteral("false");
    QString fullscreenb = QStringLiteral("false");
    QString enlargelock = QStringLiteral("false");
    // Twips: the size the window starts with and may not be resized below, and the normal
    // size it comes back to.
    qint16 defaultplayerwidth = 0;
    qint16 defaultplayerheight = 0;
    qint16 playerwidth = 0;
    qint16 playerheight = 0;

private:
    // The mini player's window, in twips, and whether it shows back and forward.
    void openMiniPlayer(const QRect& window, bool backAndForward);
    void closeMiniPlayer();
    QSize screenTwips() const;

    frmMain& main_;
};

// The mini player's window for a play mode on a screen of the given size, in twips; none
// for a play mode without a mini player layout. The comparison ignores case.
std::optional<QRect> miniPlayerGeometry(const QString& playmode, QSize screen);

// Commands of the page.
void fullscreen(frmMain& main, const QString& argument);
void leaveReducedShape(frmMain& main, const QString& argument);

} // namespace lyravo

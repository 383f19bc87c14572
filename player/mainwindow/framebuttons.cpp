// The eight picture buttons of the frame: where each sits, the picture each shows (normal,
// hover, pressed), what each does and which top frame pieces end its hover.

#include "common/accessiblebutton.h"
#include "player/bridge/transport.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/mainwindow/mainframe.h"
#include "player/modeflags.h"

#include <QMouseEvent>

namespace lyravo {
namespace {

enum class ActsOn {
    Release, // wherever the pointer is at the release
    Click,   // only when press and release are both over the button
};

struct PictureButton {
    PictureBox* MainFrame::*control;
    QStringView picture;
    QStringView name; // what assistive technology calls it
    int left;         // transport buttons; the caption buttons follow the right edge
    QSize size;
    ActsOn actsOn;
    void (*action)(frmMain& main);
    // The top frame pieces whose crossing brings the normal picture back.
    TopFramePieces hoverEndsOn;
    // The action loads the normal picture itself, at its own moment.
    bool actionLoadsPicture = false;
};

constexpr TopFramePieces kAnyTopPiece =
    TopFramePiece::TopLeftCorner | TopFramePiece::TopRightCorner | TopFramePiece::TopStrip;

// In the order the skin's button pictures are loaded after each page load.
constexpr PictureButton kPictureButtons[] = {
    {&MainFrame::Picture6, u"back", u"Previous", frame::kBackLeft, frame::kButtonSize,
     ActsOn::Release, [](frmMain& main) { pressTransport(main, Transport::Back); },
     TopFramePiece::TopStrip},
    {&MainFrame::Picture7, u"play", u"Play", frame::kPlayLeft, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { pressTransport(main, Transport::Play); }, TopFramePiece::TopStrip},
    {&MainFrame::Picture8, u"pause", u"Pause", frame::kPauseLeft, frame::kButtonSize,
     ActsOn::Release, [](frmMain& main) { pressTransport(main, Transport::Pause); },
     TopFramePiece::TopStrip},
    {&MainFrame::Picture9, u"forward", u"Next", frame::kForwardLeft, frame::kButtonSize,
     ActsOn::Release, [](frmMain& main) { pressTransport(main, Transport::Forward); },
     TopFramePiece::TopStrip},
    {&MainFrame::Picture5, u"collapse", u"Mini player", 0, frame::kButtonSize, ActsOn::Click,
     [](frmMain& main) { main.Picture5_Click(); }, kAnyTopPiece},
    {&MainFrame::Picture4, u"maximize", u"Maximise", 0, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { main.Picture4_MouseUp(); },
     TopFramePiece::TopRightCorner | TopFramePiece::TopStrip, true},
    {&MainFrame::Picture3, u"minimize", u"Minimise", 0, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { main.Picture3_MouseUp(); }, kAnyTopPiece, true},
    {&MainFrame::Picture2, u"close", u"Close", 0, frame::kCloseButtonSize, ActsOn::Click,
     [](frmMain& main) { main.forms().unload(&main); }, kAnyTopPiece},
};

// The maximise button shows the restore pictures while the window is maximised.
QString pictureName(const frmMain& main, const PictureButton& button) {
    if (button.control == &MainFrame::Picture4 && isTrue(main.maximize))
        return QStringLiteral("restore");
    return button.picture.toString();
}

const PictureButton& buttonOf(PictureBox* MainFrame::*control) {
    for (const PictureButton& button : kPictureButtons)
        if (button.control == control)
            return button;
    Q_UNREACHABLE();
}

} // namespace

// Every button shows its built-in picture until a skin replaces it, above the frame pieces.
void MainFrame::createButtons() {
    for (const PictureButton& button : kPictureButtons) {
        auto* control = new PictureBox(PictureBox::Fit::Stretch, &main_);
        this->*button.control = control;
        control->loadPicture(builtInPicture(QString(button.picture + u".bmp")));
        placeTwips(*control, QRect(QPoint(button.left, frame::kButtonTop), button.size));
        presentAsButton(*control, button.name.toString());
        control->raise();
    }
}

// The window is the connections' context: they end with it.
void MainFrame::connectButtons() {
    for (const PictureButton& button : kPictureButtons) {
        PictureBox* control = this->*button.control;
        const auto load = [this, control, &button](QStringView state) {
            control->loadPicture(skinPicture(pictureName(main_, button) + state + u".bmp"));
        };
        QObject::connect(control, &PictureBox::mouseMove, &main_, [load] { load(u"hi"); });
        QObject::connect(control, &PictureBox::mouseDown, &main_, [load] { load(u"down"); });
        QObject::connect(control, &PictureBox::mouseUp, &main_,
                         [this, load, &button](QMouseEvent*, bool inside) {
                             if (main_.isUnloaded())
                                 return;
                             if (!button.actionLoadsPicture)
                                 load(u"");
                             if (button.actsOn == ActsOn::Release || inside)
                                 button.action(main_);
                         });
    }
}

// After a page load the maximise button shows "maximize.bmp" whatever the window's state.
void MainFrame::loadButtonSkinPictures() {
    for (const PictureButton& button : kPictureButtons)
        (this->*button.control)->loadPicture(skinPicture(button.picture + u".bmp"));
}

void MainFrame::restoreNormalPicture(PictureBox* MainFrame::*control) {
    const PictureButton& button = buttonOf(control);
    (this->*control)->loadPicture(skinPicture(pictureName(main_, button) + u".bmp"));
}

// Hover ends where the pointer crosses a top frame piece: there is no leave event.
void MainFrame::endHover(TopFramePiece crossed) {
    for (const PictureButton& button : kPictureButtons)
        if (button.hoverEndsOn.testFlag(crossed))
            restoreNormalPicture(button.control);
}

} // namespace lyravo

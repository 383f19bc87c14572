// The eight picture buttons of the frame: where each sits, the picture each shows (normal,
// hover, pressed), what each does, which top frame pieces end its hover, the maximise
// toggle and the closing click on the bottom strip.

#include "common/scriptquote.h"
#include "platform/page.h"
#include "player/bridge/transport.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/modeflags.h"
#include "player/windows/Form6.h"

#include <QMouseEvent>

namespace lyravo {
namespace {

enum class ActsOn {
    Release, // wherever the pointer is at the release
    Click,   // only when press and release are both over the button
};

struct PictureButton {
    PictureBox* frmMain::*control;
    QStringView picture;
    int left; // transport buttons; the caption buttons follow the right edge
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
    {&frmMain::Picture6, u"back", frame::kBackLeft, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { pressTransport(main, Transport::Back); }, TopFramePiece::TopStrip},
    {&frmMain::Picture7, u"play", frame::kPlayLeft, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { pressTransport(main, Transport::Play); }, TopFramePiece::TopStrip},
    {&frmMain::Picture8, u"pause", frame::kPauseLeft, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { pressTransport(main, Transport::Pause); }, TopFramePiece::TopStrip},
    {&frmMain::Picture9, u"forward", frame::kForwardLeft, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { pressTransport(main, Transport::Forward); }, TopFramePiece::TopStrip},
    {&frmMain::Picture5, u"collapse", 0, frame::kButtonSize, ActsOn::Click,
     [](frmMain& main) { main.Picture5_Click(); }, kAnyTopPiece},
    {&frmMain::Picture4, u"maximize", 0, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { main.Picture4_MouseUp(); },
     TopFramePiece::TopRightCorner | TopFramePiece::TopStrip, true},
    {&frmMain::Picture3, u"minimize", 0, frame::kButtonSize, ActsOn::Release,
     [](frmMain& main) { main.Picture3_MouseUp(); }, kAnyTopPiece, true},
    {&frmMain::Picture2, u"close", 0, frame::kCloseButtonSize, ActsOn::Click,
     [](frmMain& main) { main.forms().unload(&main); }, kAnyTopPiece},
};

// The maximise button shows the restore pictures while the window is maximised.
QString pictureName(const frmMain& main, const PictureButton& button) {
    if (button.control == &frmMain::Picture4 && isTrue(main.maximize))
        return QStringLiteral("restore");
    return button.picture.toString();
}

const PictureButton& buttonOf(PictureBox* frmMain::*control) {
    for (const PictureButton& button : kPictureButtons)
        if (button.control == control)
            return button;
    Q_UNREACHABLE();
}

} // namespace

// Every button shows its built-in picture until a skin replaces it, above the frame pieces.
void frmMain::createButtons() {
    for (const PictureButton& button : kPictureButtons) {
        auto* control = new PictureBox(PictureBox::Fit::Stretch, this);
        this->*button.control = control;
        control->loadPicture(builtInPicture(QString(button.picture + u".bmp")));
        placeTwips(*control, QRect(QPoint(button.left, frame::kButtonTop), button.size));
        control->raise();
    }
}

void frmMain::connectButtons() {
    for (const PictureButton& button : kPictureButtons) {
        PictureBox* control = this->*button.control;
        const auto load = [this, control, &button](QStringView state) {
            control->loadPicture(skinPicture(pictureName(*this, button) + state + u".bmp"));
        };
        connect(control, &PictureBox::mouseMove, this, [load] { load(u"hi"); });
        connect(control, &PictureBox::mouseDown, this, [load] { load(u"down"); });
        connect(control, &PictureBox::mouseUp, this,
                [this, load, &button](QMouseEvent*, bool inside) {
                    if (unloaded_)
                        return;
                    if (!button.actionLoadsPicture)
                        load(u"");
                    if (button.actsOn == ActsOn::Release || inside)
                        button.action(*this);
                });
    }
}

// After a page load the maximise button shows "maximize.bmp" whatever the window's state.
void frmMain::loadButtonSkinPictures() {
    for (const PictureButton& button : kPictureButtons)
        (this->*button.control)->loadPicture(skinPicture(button.picture + u".bmp"));
}

void frmMain::restoreNormalPicture(PictureBox* frmMain::*control) {
    const PictureButton& button = buttonOf(control);
    (this->*control)->loadPicture(skinPicture(pictureName(*this, button) + u".bmp"));
}

// Hover ends where the pointer crosses a top frame piece: there is no leave event.
void frmMain::endHover(TopFramePiece crossed) {
    for (const PictureButton& button : kPictureButtons)
        if (button.hoverEndsOn.testFlag(crossed))
            restoreNormalPicture(button.control);
}

void frmMain::Picture3_MouseUp() {
    if (isTrue(miniplayer))
        Picture5_Click();
    restoreNormalPicture(&frmMain::Picture3);
    if (Form6* taskbar = forms_.open<Form6>())
        taskbar->showMinimized();
}

void frmMain::Picture4_MouseUp() {
    if (isTrue(miniplayer))
        Picture5_Click();
    toggleMaximized(false);
}

// Anything but "false" counts as maximised, so an unexpected text restores.
void frmMain::toggleMaximized(bool tellPage) {
    hide();
    if (!isFalse(maximize)) {
        resizeTwips(playerwidth, playerheight);
        centreOnScreen(Halves::Exact);
        maximize = QStringLiteral("false");
        if (tellPage)
            page().runScript(scriptCall(u"reducePlayer"));
        show();
    } else {
        moveTwips(0, 0);
        resizeTwips(ScreenWidth.toInt(), ScreenHeight.toInt() - frame::kMaximizedBottomGap);
        maximize = QStringLiteral("true");
        if (tellPage)
            page().runScript(scriptCall(u"enlargePlayer"));
        show();
        moveTwips(0, 0);
    }
    restoreNormalPicture(&frmMain::Picture4);
}

} // namespace lyravo

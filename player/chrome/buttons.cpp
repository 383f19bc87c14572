// The eight picture buttons of the frame: the picture each shows (normal, hover, pressed),
// what each does, the maximise toggle and the closing click on the bottom strip.

#include "common/scriptquote.h"
#include "platform/page.h"
#include "player/chrome/framelayout.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/startup/frmMain.h"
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
    ActsOn actsOn;
    void (*action)(frmMain& main);
    // The action loads the normal picture itself, at its own moment.
    bool actionLoadsPicture = false;
};

void callPage(frmMain& main, QStringView function) {
    main.page().runScript(scriptCall(function));
}

constexpr PictureButton kPictureButtons[] = {
    {&frmMain::Picture6, u"back", ActsOn::Release,
     [](frmMain& main) { callPage(main, u"getPrevPlaylist"); }},
    {&frmMain::Picture7, u"play", ActsOn::Release, [](frmMain& main) { callPage(main, u"play"); }},
    {&frmMain::Picture8, u"pause", ActsOn::Release,
     [](frmMain& main) { callPage(main, u"pause"); }},
    {&frmMain::Picture9, u"forward", ActsOn::Release,
     [](frmMain& main) { callPage(main, u"getNextPlaylist"); }},
    {&frmMain::Picture5, u"collapse", ActsOn::Click, [](frmMain& main) { main.Picture5_Click(); }},
    {&frmMain::Picture3, u"minimize", ActsOn::Release,
     [](frmMain& main) { main.Picture3_MouseUp(); }, true},
    {&frmMain::Picture4, u"maximize", ActsOn::Release,
     [](frmMain& main) { main.Picture4_MouseUp(); }, true},
    {&frmMain::Picture2, u"close", ActsOn::Click,
     [](frmMain& main) { main.forms().unload(&main); }},
};

// The maximise button shows the restore pictures while the window is maximised.
QString pictureName(const frmMain& main, const PictureButton& button) {
    if (button.control == &frmMain::Picture4 && isTrue(main.maximize))
        return QStringLiteral("restore");
    return button.picture.toString();
}

} // namespace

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

// Hover ends where the pointer crosses a top frame piece: there is no leave event.
void frmMain::restoreNormalPictures(const QList<PictureBox*>& buttons) {
    for (const PictureButton& button : kPictureButtons) {
        PictureBox* control = this->*button.control;
        if (buttons.contains(control))
            control->loadPicture(skinPicture(pictureName(*this, button) + u".bmp"));
    }
}

void frmMain::showMaximizeButtonPicture() {
    restoreNormalPictures({Picture4});
}

void frmMain::Picture3_MouseUp() {
    if (isTrue(miniplayer))
        Picture5_Click();
    restoreNormalPictures({Picture3});
    forms_.form6().showMinimized();
}

void frmMain::Picture4_MouseUp() {
    if (isTrue(miniplayer))
        Picture5_Click();
    toggleMaximized(false);
}

// Anything but "false" counts as maximised, so an unexpected text restores.
void frmMain::toggleMaximized(bool tellPage) {
    hide();
    if (maximize.compare(u"false", Qt::CaseInsensitive) != 0) {
        resizeTwips(playerwidth, playerheight);
        centreOnScreen();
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
    showMaximizeButtonPicture();
}

} // namespace lyravo

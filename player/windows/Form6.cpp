/*
 * Keeps a one-pixel window beyond the screen's corner and mirrors its state onto the main window:
 * its minimise, restore and close become the player's. Where windows cannot be placed freely, the
 * same calls act on the main window directly. The main window is looked up at each use, since it
 * may not be loaded.
 */
#include "player/windows/Form6.h"

#include "common/platformchoice.h"
#include "common/twips.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/modeflags.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

namespace lyravo {
namespace {

constexpr int kOffScreenTwips = 3000;

} // namespace

Form6::Form6(Forms& forms)
    : forms_(forms) {
    setWindowTitle(QStringLiteral("Lyravo Player"));
    resize(1, 1);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize pixels = screen ? screen->size() : QSize();
    const TwipsPerPixel perPixel = twipsPerPixel(screen);
    // On a 1920 by 1080 screen at 15 twips per pixel, 3000 twips are 200 pixels and the window
    // goes to 2120, 1280.
    move(pixels.width() + twipsToPixels(kOffScreenTwips, perPixel.x),
         pixels.height() + twipsToPixels(kOffScreenTwips, perPixel.y));
}

bool Form6::standsAside() const {
    return windowSystemPlacesWindows();
}

void Form6::showButton() {
    if (!standsAside())
        show();
}

void Form6::minimizePlayer() {
    if (!standsAside()) {
        // The main window is not touched here: the state change reaches changeEvent, which hides
        // it.
        showMinimized();
        return;
    }
    frmMain* main = forms_.find<frmMain>();
    if (main && !isTrue(main->miniplayer))
        main->showMinimized();
}

void Form6::restorePlayer() {
    if (!standsAside()) {
        if (isMinimized())
            showNormal();
        return;
    }
    frmMain* main = forms_.find<frmMain>();
    if (main && main->isMinimized())
        main->showNormal();
}

void Form6::showCaption(const QString& caption) {
    setWindowTitle(caption);
    if (frmMain* main = standsAside() ? forms_.find<frmMain>() : nullptr)
        main->setWindowTitle(caption);
}

// In the mini player the main window keeps its own state.
void Form6::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    frmMain* loaded = forms_.find<frmMain>();
    // Other changes, such as a new title, arrive here as well and must not hide or show the
    // player.
    if (event->type() != QEvent::WindowStateChange || !loaded)
        return;
    frmMain& main = *loaded;
    if (isTrue(main.miniplayer))
        return;
    if (isMinimized()) {
        main.hide();
        // The flag is set on the hidden window so that its isMinimized agrees with the taskbar; it
        // is cleared before show below, or the window would come back minimised.
        main.setWindowState(main.windowState() | Qt::WindowMinimized);
    } else {
        main.setWindowState(main.windowState() & ~Qt::WindowMinimized);
        main.show();
    }
}

void Form6::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    forms_.unloadAllForms(QString());
}

} // namespace lyravo

#include "player/windows/Form6.h"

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
    move(pixels.width() + twipsToPixels(kOffScreenTwips, perPixel.x),
         pixels.height() + twipsToPixels(kOffScreenTwips, perPixel.y));
}

// In the mini player the main window keeps its own state.
void Form6::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    frmMain* loaded = forms_.find<frmMain>();
    if (event->type() != QEvent::WindowStateChange || !loaded)
        return;
    frmMain& main = *loaded;
    if (isTrue(main.miniplayer))
        return;
    if (isMinimized()) {
        main.hide();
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

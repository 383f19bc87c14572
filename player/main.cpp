#include "common/programnames.h"
#include "platform/mediascheme.h"
#include "platform/realplatform.h"
#include "player/bridge/mediaserving.h"
#include "player/forms.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/pictures.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // The web engine shares its OpenGL contexts with the windows; set before the application.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lyravo::registerMediaScheme();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lyravo"));
    QApplication::setWindowIcon(lyravo::programIcon());
    // The player ends when its last window is unloaded, hidden ones included.
    QApplication::setQuitOnLastWindowClosed(false);

    lyravo::RealPlatform platform(lyravo::programs::kPlayerTitle.toString());
    lyravo::Forms forms(platform.services());
    forms.commandLine = QApplication::arguments().mid(1).join(u' ');
    // Local files reach the page only through this handler, and only those handed to it.
    lyravo::serveHandedOverMedia(forms);
    QObject::connect(&forms, &lyravo::Forms::allUnloaded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    forms.splash().load();
    return QApplication::exec();
}

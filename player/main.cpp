#include "common/installsettings.h"
#include "common/platformchoice.h"
#include "common/programfolder.h"
#include "common/programnames.h"
#include "installation/recovery.h"
#include "platform/curlhttp.h"
#include "platform/mediascheme.h"
#include "platform/mprismediacontrols.h"
#include "platform/realplatform.h"
#include "platform/renderingbackend.h"
#include "player/bridge/mediaserving.h"
#include "player/forms.h"
#include "player/protocol/mediacontrolslink.h"
#include "player/startup/countrylookup.h"
#include "player/startup/frmSplashscreen.h"
#include "player/windows/pictures.h"

#include <QApplication>
#include <QFile>

#include <unistd.h>

int main(int argc, char* argv[]) {
    lyravo::choosePlatform();
    // An update interrupted half-way is finished first; when that moved files, the player
    // starts again from the files now in place, which may differ from the running ones.
    if (lyravo::recoverInterruptedUpdate(lyravo::programFolder())) {
        const QByteArray self =
            QFile::encodeName(lyravo::inProgramFolder(lyravo::programs::kPlayer));
        argv[0] = const_cast<char*>(self.constData());
        ::execv(self.constData(), argv);
    }
    // The country lookup goes out before anything else starts, on a thread of its own, and
    // runs while the application and the web engine start: a late answer is then off the
    // start page's path. An installation the player refuses asks nothing (its start says why).
    const lyravo::InstallSettings install = lyravo::readInstallSettings(lyravo::programFolder());
    lyravo::CountryLookup countryLookup;
    if (!install.refused()) {
        lyravo::CurlHttp lookupHttp;
        countryLookup.start(lookupHttp, install.webSite);
    }
    // The web engine shares its OpenGL contexts with the windows; set before the application.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    lyravo::registerMediaScheme();
    QApplication app(argc, argv);
    lyravo::chooseRenderingBackend();
    QApplication::setApplicationName(lyravo::programs::kPlayer.toString());
    // The launcher entry lyravo.desktop: its icon and name for the window on the desktop.
    QApplication::setDesktopFileName(lyravo::programs::kPlayer.toString());
    QApplication::setWindowIcon(lyravo::programIcon());
    // The player ends when its last window is unloaded, hidden ones included.
    QApplication::setQuitOnLastWindowClosed(false);

    lyravo::RealPlatform platform(lyravo::programs::kPlayerTitle.toString());
    lyravo::Forms forms(platform.services());
    forms.commandLine = QApplication::arguments().mid(1).join(u' ');
    forms.countryLookup = countryLookup;
    // The main window's page starts its renderer now: its start is then off the page's path,
    // as the rest of the start runs meanwhile.
    if (!install.refused())
        platform.prepareBrowser();
    // Media keys and the desktop's media controls; nothing when the session has no bus.
    lyravo::MprisMediaControls mediaControls(lyravo::MprisMediaControls::sessionBus(),
                                             lyravo::programs::kPlayer.toString());
    lyravo::MediaControlsLink mediaLink(forms, mediaControls);
    mediaControls.start();
    // Local files reach the page only through this handler, and only those handed to it.
    lyravo::serveHandedOverMedia(forms);
    QObject::connect(&forms, &lyravo::Forms::allUnloaded, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    forms.splash().load();
    return QApplication::exec();
}

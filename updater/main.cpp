// lyravo-update: installs the update archive whose URL is its command line, then starts the
// player again.

#include "common/installsettings.h"
#include "common/platformchoice.h"
#include "common/programfolder.h"
#include "common/programnames.h"
#include "installation/installation.h"
#include "installation/singleinstance.h"
#include "platform/curldownloads.h"
#include "platform/localmailbox.h"
#include "platform/qtdialogs.h"
#include "updater/Form1.h"
#include "updater/playerlauncher.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>

#include <cstdio>

namespace {

// The program's icon in the sizes the build rendered into the program folder's icon theme.
QIcon programIcon(const QString& folder) {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString file =
            QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/lyravo.png").arg(folder).arg(size);
        if (QFileInfo::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}

} // namespace

int main(int argc, char* argv[]) {
    lyravo::choosePlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(lyravo::programs::kUpdater.toString());
    QApplication::setQuitOnLastWindowClosed(false);

    // A second updater leaves the first undisturbed.
    lyravo::UpdaterInstanceLock instance;
    if (!instance.acquire())
        return 0;

    const QString folder = lyravo::programFolder();
    QApplication::setWindowIcon(programIcon(folder));
    lyravo::Installation installation(folder);
    // What a run killed in the middle left behind is finished before anything else.
    installation.cleanUpInterrupted();

    lyravo::CurlDownloads downloads;
    lyravo::QtDialogs dialogs(lyravo::kUpdaterTitle.toString());
    lyravo::LocalMailbox mailbox;
    lyravo::ProcessPlayerLauncher player(folder, mailbox);
    const lyravo::InstallSettings install = lyravo::readInstallSettings(folder);
    lyravo::UpdaterServices services{downloads, dialogs, player, installation,
                                     install.updatePublicKey};
    // The whole command line is the archive's URL. With an install.ini that others can change
    // there is no key to trust: no address, so the run takes its failure path at once.
    QString archiveUrl = QApplication::arguments().mid(1).join(u' ');
    if (install.refused()) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(lyravo::programs::kUpdater.toString()),
                     qPrintable(install.refusal));
        archiveUrl.clear();
    }
    lyravo::Form1 window(services, archiveUrl);
    QObject::connect(&window, &lyravo::Form1::finished, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    return QApplication::exec();
}

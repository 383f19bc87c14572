/*
 * Answers the page's requests for local media. The handler installed on the shared web profile
 * asks the main window's grants about each request, and the path they return, or an empty text as
 * refusal, goes back to it.
 */
#include "player/bridge/mediaserving.h"

#include "platform/mediascheme.h"
#include "platform/webenginebrowser.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"

#include <QWebEngineProfile>

namespace lyravo {

QString handedOverFile(Forms& forms, const QUrl& url, const QUrl& initiator) {
    const frmMain* main = forms.find<frmMain>();
    if (!main || main->isUnloaded())
        return QString();
    QString file = main->mediaGrants.fileFor(url, initiator, main->installSettings().playerServer);
    if (file.isEmpty())
        qCWarning(lcBridge) << "media refused:" << url.toString(QUrl::RemoveQuery) << "asked by"
                            << initiator.toString();
    return file;
}

void serveHandedOverMedia(Forms& forms) {
    QWebEngineProfile& profile = WebEngineBrowser::sharedProfile();
    // A profile takes one handler per scheme; the handler of an earlier player goes.
    profile.removeUrlScheme(kMediaScheme);
    // The handler keeps `forms` by reference and looks the main window up anew for each request,
    // so it holds no pointer to a window that has gone.
    auto* handler = new MediaSchemeHandler(
        [&forms](const QUrl& url, const QUrl& initiator) {
            return handedOverFile(forms, url, initiator);
        },
        &forms);
    profile.installUrlSchemeHandler(kMediaScheme, handler);
}

} // namespace lyravo

/*
 * Opens one window for two commands, told apart by the mode it is given, and turns an address into
 * the script for the page.
 */
#include "player/bridge/openurl.h"

#include "common/scriptquote.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form9.h"

namespace lyravo {
namespace {

void showOpenUrlWindow(frmMain& main, QStringView mode, const QString& caption) {
    Form9* window = main.forms().open<Form9>();
    if (!window)
        return;
    window->show();
    window->mode = mode.toString();
    window->setWindowTitle(caption);
}

} // namespace

void openUrl(frmMain& main, const QString&) {
    showOpenUrlWindow(main, kOpenUrlMode, QStringLiteral("Open URL..."));
}

void addUrl(frmMain& main, const QString&) {
    showOpenUrlWindow(main, kAddUrlMode, QStringLiteral("Add URL..."));
}

QString openUrlTitle(QStringView address) {
    QString title = address.toString();
    title.remove(u'\'');
    // The folders go before the extension: for "a.b/live" this leaves "live", while cutting at the
    // last dot first would leave "a". "a/It's%20On.v2.mp3" becomes "Its On.v2".
    title = title.mid(title.lastIndexOf(u'/') + 1);
    if (const qsizetype dot = title.lastIndexOf(u'.'); dot >= 0)
        title.truncate(dot);
    title.replace(QStringLiteral("%20"), QStringLiteral(" "));
    return title;
}

QString openUrlScript(QStringView mode, QStringView address) {
    const QString title = openUrlTitle(address);
    // Both calls travel in one script, the title ahead of the load.
    if (mode == kOpenUrlMode)
        return scriptCall(u"updateSongName", {title}) + u"; " +
               scriptCall(u"loadNewVideo", {address});
    return scriptCall(u"addPlaylistFile", {title, address});
}

} // namespace lyravo

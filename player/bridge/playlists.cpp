/*
 * Moves playlist text between the page's fields and files on disk: one fixed store, and files the
 * user picks in a dialog. Saving takes the page's text and writes it out; loading fills a field
 * first and then calls the page's script to build the playlist.
 */
#include "player/bridge/playlists.h"

#include "common/files.h"
#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/urlcode.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/documentguard.h"
#include "player/bridge/pagefields.h"
#include "player/mainwindow/frmMain.h"

namespace lyravo {
namespace {

using namespace pagefields;

const QString kPlaylistFilter = QStringLiteral("Lyravo Playlists(.lyravo) (*.lyravo)");

} // namespace

QString playlistFolder() {
    return inProgramFolder(kPlaylistFolder);
}

QString playlistStorePath() {
    return playlistFolder() + u'/' + kPlaylistStoreFile;
}

bool writePlaylistFile(const QString& path, const QString& text) {
    return writeTextFile(path, QString(text + u"\r\n"));
}

QString readPlaylistFile(const QString& path) {
    // An unreadable file and an empty one look the same to the callers.
    return readTextFile(path).value_or(QString());
}

void savePlaylistStore(Browser& browser, const QString& playerServer) {
    if (!showsDocumentBelow(browser, playerServer))
        return;
    const PageOrigin origin(browser.page(), urlOrigin(playerServer));
    const QString text = browser.page().readField(kPlayerForm, kPlaylist);
    if (!text.isEmpty())
        writePlaylistFile(playlistStorePath(), text);
}

QString loadPlaylistStore(Page& page) {
    const QString text = readPlaylistFile(playlistStorePath());
    // A missing store still goes through, as an empty text: the field is written and the page is
    // called all the same.
    page.writeField(kPlayerForm, kPlaylist, text);
    page.runScript(scriptCall(u"createPlaylist1"));
    return text;
}

void savePlaylist(frmMain& main, const QString& text) {
    const QString file = main.platform().dialogs.saveFile(
        &main, {QStringLiteral("Save File"), kPlaylistFilter, playlistFolder(), false});
    if (!file.isEmpty())
        writePlaylistFile(file, text);
}

// A typed name that does not exist gives the page an empty playlist.
void recallPlaylist(frmMain& main, const QString&) {
    const QStringList files = main.platform().dialogs.openFiles(
        &main, {QStringLiteral("Open File"), kPlaylistFilter, playlistFolder(), false});
    if (files.isEmpty())
        return;
    const QString text = readPlaylistFile(files.constFirst());
    // Granted before the page gets the text, so that a media file it asks for while building the
    // list is already known.
    main.mediaGrants.grantPlaylistFileUrlsIn(text);
    Page& page = main.page();
    // Unlike the store, a recalled list travels in "transmit", and the call carries an argument.
    page.writeField(kPlayerForm, kArgument, text);
    page.runScript(scriptCall(u"createPlaylist1", {u"test"}));
}

} // namespace lyravo

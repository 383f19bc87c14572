#pragma once

#include <QString>

namespace lyravo {

class Browser;
class Page;
class frmMain;

// The playlist is the page's text; the host keeps it on disk without looking into it. A
// playlist file holds the text exactly, followed by CR LF.
inline constexpr char16_t kPlaylistFolder[] = u"My Lyravo Playlists";
inline constexpr char16_t kPlaylistStoreFile[] = u"playlist.lyv";

// "My Lyravo Playlists" of the program folder. The installation provides it; the player
// never creates it, so without it nothing is saved.
QString playlistFolder();
QString playlistStorePath();

// Replaces the file with the text and CR LF, in one step.
bool writePlaylistFile(const QString& path, const QString& text);
// The whole file, its final CR LF included; empty when it cannot be read.
QString readPlaylistFile(const QString& path);

// Keeps the page's playlist ("playlistdata") in the store; an empty field keeps the
// store as it was. Only a document of the player server holds the user's playlist: a
// foreign one shown in the browser never replaces it.
void savePlaylistStore(Browser& browser, const QString& playerServer);
// Hands the store back to the page and has it build the playlist; returns the text handed.
QString loadPlaylistStore(Page& page);

// Commands "saveplaylist" (the text in "transmit") and "recallplaylist".
void savePlaylist(frmMain& main, const QString& text);
void recallPlaylist(frmMain& main, const QString& unused);

} // namespace lyravo

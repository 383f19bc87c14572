#pragma once

#include <QString>

#include <optional>

namespace lyravo {

class frmMain;

// Longest text the protocol inbox takes; a longer one is ignored.
inline constexpr qsizetype kProtocolTextLimit = 32767;

// What a lyravo: URL asks for, in the order the verbs are looked for.
enum class ProtocolVerb {
    Search,
    Channel,
    AddChannel,
    AddStation,
    Favorites,
    Play,
    Add,
    Playlist,
    Back,
    PlayButton,
    Pause,
    Stop,
    Forward,
    Volume,
};

// A verb found in a decoded text, with the parts of the text its action uses. `rest` is
// everything after the first "/" of the text. For play and add, `title` runs up to the first
// "*" of the rest and `id` follows the last "*" of the text (the whole text without one);
// for playlist, `title` is the name up to the first "/" of the rest and `id` follows the last
// "/" of the text.
struct ProtocolAction {
    ProtocolVerb verb;
    QString rest;
    QString title;
    QString id;
};

// The first verb of the table that occurs anywhere in the text (letter case counts); none
// when no verb does.
std::optional<ProtocolAction> findProtocolAction(const QString& decoded);

// Brings the player to the front, its taskbar window restored with it.
void bringToFront(frmMain& main);

// How a search leaves the mini player. A link from outside always runs the mini-player toggle
// with the lock set, which also brings a window of normal size back to its saved size and
// centre; the chat's search runs it only while the mini player is on ("true" exactly).
enum class MiniPlayerExit { Always, OnlyFromMiniPlayer };

// A search in the player page, which then comes to the front and out of the mini player.
void searchInPlayer(frmMain& main, const QString& term, MiniPlayerExit exit);

// Carries out a text of the protocol inbox: decodes it and runs the action of its verb.
// Every part that reaches the page goes in as a quoted literal.
void HandleProtocolUrl(frmMain& main, const QString& text);

} // namespace lyravo

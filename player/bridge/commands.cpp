// The commands of the command channel: the table, and the handlers that are no more than a
// few lines. Larger handlers live with the subsystem they belong to.

#include "common/programfolder.h"
#include "common/programnames.h"
#include "common/scriptquote.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "player/bridge/commandchannel.h"
#include "player/bridge/localmedia.h"
#include "player/bridge/openurl.h"
#include "player/bridge/playlists.h"
#include "player/bridge/skincommands.h"
#include "player/bridge/transport.h"
#include "player/bridge/webaddress.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/mainwindow/sizemodes.h"
#include "player/update/updatecheck.h"
#include "player/windows/Cache.h"
#include "player/windows/Charts.h"
#include "player/windows/Chat.h"
#include "player/windows/Form1.h"
#include "player/windows/Form10.h"
#include "player/windows/Form2.h"
#include "player/windows/Form5.h"
#include "player/windows/Form8.h"
#include "player/windows/favorites.h"
#include "player/windows/songtitle.h"

#include <QTimer>

#include <array>

namespace lyravo {
namespace {

void message(frmMain& main, const QString& text) {
    showToast(main.forms(), text);
}

// Only web addresses go to the user's browser; files, scripts and bare paths do not.
void url(frmMain& main, const QString& address) {
    openWebAddress(main.platform().shell, address);
}

// The page asked for it: the page's own message line and the toast both confirm it, once
// it is on disk.
void addFavoriteForPage(frmMain& main, QStringView file, const QString& entry, QStringView notice) {
    if (!appendFavorite(inProgramFolder(file), entry))
        return;
    main.page().runScript(scriptCall(u"transparentMessage", {notice}));
    showToast(main.forms(), notice.toString());
}

void addFavoriteChannel(frmMain& main, const QString& entry) {
    addFavoriteForPage(main, kChannelFavoritesFile, entry, kChannelAddedNotice);
}

void addFavoriteStation(frmMain& main, const QString& entry) {
    addFavoriteForPage(main, kStationFavoritesFile, entry, kStationAddedNotice);
}

void encoder(frmMain& main, const QString&) {
    main.platform().shell.startProgram(inProgramFolder(programs::kEncoder), {}, {});
}

void setHq(frmMain& main, const QString& value) {
    main.playerhq = value;
}

void setSync(frmMain& main, const QString& value) {
    main.playersync = value;
}

void setPlaymode(frmMain& main, const QString& value) {
    main.playmode = value;
    Q_EMIT main.playmodeChanged(value);
}

// The channel stays stopped for good: the player closes.
void exitCommand(frmMain& main, const QString&) {
    exitPlayer(main);
}

using enum CommandArgument;
using enum CommandFrame;

// In the order the words are compared. A command is added here, in its place, with its
// handler; a word not in the table stays in "detect" unhandled.
constexpr std::array kCommands{
    Command{u"message", Transmit, Framed, &message},
    Command{u"openfolder", None, Framed, &openFolder},
    Command{u"url", Transmit, Framed, &url},
    Command{u"addfavoritechannel", Transmit, Framed, &addFavoriteChannel},
    Command{u"addfavoritestation", Transmit, Framed, &addFavoriteStation},
    Command{u"encoder", None, Framed, &encoder},
    Command{u"showfavorites", None, Framed, &showFavorites},
    Command{u"showcharts", None, Framed, &showCharts},
    Command{u"chat", None, Framed, &showChat},
    Command{u"sethq", Transmit, Framed, &setHq},
    Command{u"setsync", Transmit, Framed, &setSync},
    Command{u"autotweet", None, Framed, &showAutoTweet},
    Command{u"openskin", None, Framed, &openSkin},
    Command{u"setskin", Transmit, Framed, &setSkin},
    Command{u"login", Transmit, Framed, &showLogin},
    Command{u"beginradioupdate", Transmit, Framed, &beginRadioUpdate},
    Command{u"addfile", None, Framed, &addFile},
    Command{u"openfile", None, Framed, &openFile},
    Command{u"exit", None, Unframed, &exitCommand},
    Command{u"openurl", None, Framed, &openUrl},
    Command{u"addurl", None, Framed, &addUrl},
    Command{u"stopradioupdate", None, Framed, &stopRadioUpdate},
    Command{u"prepare", None, Framed, &prepareAbout},
    Command{u"playmode", Transmit, Framed, &setPlaymode},
    Command{u"fullscreen", None, Framed, &fullscreen},
    Command{u"upgrade", None, Framed, &upgrade},
    Command{u"saveplaylist", Transmit, Framed, &savePlaylist},
    Command{u"recallplaylist", None, Framed, &recallPlaylist},
    Command{u"cache", None, Framed, &clearCache},
    Command{u"about", None, Framed, &showAbout},
    Command{u"resize", None, Framed, &leaveReducedShape},
};

} // namespace

std::span<const Command> commandTable() {
    return kCommands;
}

} // namespace lyravo

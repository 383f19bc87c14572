// lyravo: URLs handed over by other programs: what each verb does in the player.

#include "player/protocol/protocolurl.h"

#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/urlcode.h"
#include "platform/page.h"
#include "player/bridge/transport.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"
#include "player/modeflags.h"
#include "player/protocol/foreground.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/favorites.h"

namespace lyravo {
namespace {

void run(frmMain& main, const QString& script) {
    main.page().runScript(script);
}

// The player goes to the taskbar the way its minimise button sends it.
void minimize(frmMain& main) {
    if (Form6* taskbar = main.forms().open<Form6>())
        taskbar->minimizePlayer();
}

// The window comes back from the mini player to its normal size.
void returnFromMiniPlayer(frmMain& main) {
    bringToFront(main);
    main.enlargelock = QStringLiteral("true");
    main.Picture5_Click();
}

// The toast is on screen from its load to its unload.
bool toastShown(frmMain& main) {
    const Form8* toast = main.forms().find<Form8>();
    return toast && isTrueExactly(toast->Notify);
}

// A link from outside asked for it: in the mini player the page's message line confirms
// it; otherwise the player steps aside to the taskbar and the toast confirms it. Nothing
// confirms an entry that did not reach the disk.
void addFavoriteForLink(frmMain& main, QStringView file, const QString& entry, QStringView notice) {
    if (!appendFavorite(inProgramFolder(file), entry))
        return;
    if (isTrueExactly(main.enlargelock)) {
        run(main, scriptCall(u"transparentMessage", {notice}));
        return;
    }
    minimize(main);
    showToast(main.forms(), notice.toString());
}

void carryOut(frmMain& main, const ProtocolAction& action) {
    const QString& rest = action.rest;
    switch (action.verb) {
    case ProtocolVerb::Search:
        searchInPlayer(main, rest, MiniPlayerExit::Always);
        break;
    case ProtocolVerb::Channel:
        run(main, scriptCall(u"searchTabSelect"));
        run(main, scriptCall(u"makeRequestImportFromResults", {rest}));
        returnFromMiniPlayer(main);
        break;
    case ProtocolVerb::AddChannel:
        addFavoriteForLink(main, kChannelFavoritesFile, rest, kChannelAddedNotice);
        break;
    case ProtocolVerb::AddStation:
        addFavoriteForLink(main, kStationFavoritesFile, rest, kStationAddedNotice);
        break;
    case ProtocolVerb::Favorites:
        run(main, scriptCall(u"makeRequestFavorites", {rest}));
        returnFromMiniPlayer(main);
        break;
    case ProtocolVerb::Play:
        main.enlargelock = QStringLiteral("false");
        main.Picture5_Click();
        run(main, QStringLiteral("errorlock=false"));
        run(main, scriptCall(u"updateSongName", {action.title}));
        run(main, scriptCall(u"loadNewVideo", {action.id}));
        if (!toastShown(main))
            bringToFront(main);
        break;
    case ProtocolVerb::Add:
        run(main, scriptCall(u"addPlaylistItem", {action.title, action.id, u"playlist"}));
        run(main, scriptCall(u"transparentMessage", {u"Track Added to Playlist"}));
        if (!isTrueExactly(main.enlargelock)) {
            minimize(main);
            showToast(main.forms(), QStringLiteral("Track added to playlist."));
        }
        break;
    case ProtocolVerb::Playlist:
        run(main, scriptCall(u"searchTabSelect"));
        run(main, scriptCall(u"makeRequestPlaylist", {action.id}));
        run(main, scriptCall(u"changeTrackBar",
                             {QString(u"Imported Playlist: <b>" + action.title + u"</b>")}));
        returnFromMiniPlayer(main);
        break;
    case ProtocolVerb::Back:
        pressTransport(main, Transport::Back);
        break;
    case ProtocolVerb::PlayButton:
        pressTransport(main, Transport::Play);
        break;
    case ProtocolVerb::Pause:
        pressTransport(main, Transport::Pause);
        break;
    case ProtocolVerb::Stop:
        pressTransport(main, Transport::Stop);
        break;
    case ProtocolVerb::Forward:
        pressTransport(main, Transport::Forward);
        break;
    case ProtocolVerb::Volume:
        setPageVolume(main, rest);
        break;
    }
}

} // namespace

// A player minimised through its taskbar window comes back with it, so the two agree.
void bringToFront(frmMain& main) {
    if (Form6* taskbar = main.forms().find<Form6>())
        taskbar->restorePlayer();
    ForceFore(main);
}

void searchInPlayer(frmMain& main, const QString& term, MiniPlayerExit exit) {
    run(main, scriptCall(u"searchTabSelect"));
    run(main, QStringLiteral("lock=false"));
    run(main, QStringLiteral("makeRequest(1, ") + scriptString(term) + u')');
    if (exit == MiniPlayerExit::Always) {
        returnFromMiniPlayer(main);
        return;
    }
    bringToFront(main);
    if (isTrueExactly(main.miniplayer)) {
        main.enlargelock = QStringLiteral("true");
        main.Picture5_Click();
    }
}

// The parts are cut from the decoded text and quoted one by one as they go into the page.
// Cutting first and quoting then gives the same literals as quoting the whole text and
// cutting the quoted text, since quoting never touches "/" or "*" and no verb holds a
// character it adds; it keeps the quoting in the one helper that every page call uses.
void HandleProtocolUrl(frmMain& main, const QString& text) {
    if (text.size() > kProtocolTextLimit) {
        qCWarning(lcProtocol) << "link refused:" << text.size() << "characters";
        return;
    }
    const QString decoded = URLDecode(text);
    if (decoded.isEmpty())
        return;
    if (const std::optional<ProtocolAction> action = findProtocolAction(decoded))
        carryOut(main, *action);
    else
        qCWarning(lcProtocol) << "link with no known verb:" << decoded.left(200);
}

} // namespace lyravo

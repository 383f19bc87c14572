// lyravo: URLs handed over by other programs: what each verb does in the player.

#include "player/protocol/protocolurl.h"

#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/urlcode.h"
#include "platform/page.h"
#include "player/forms.h"
#include "player/protocol/foreground.h"
#include "player/startup/frmMain.h"
#include "player/windows/Form6.h"
#include "player/windows/Form8.h"
#include "player/windows/favorites.h"

#include <array>

namespace lyravo {
namespace {

struct VerbText {
    ProtocolVerb verb;
    QStringView text;
};

constexpr std::array kVerbs = {
    VerbText{ProtocolVerb::Search, u"lyravo:search/"},
    VerbText{ProtocolVerb::Channel, u"lyravo:channel/"},
    VerbText{ProtocolVerb::AddChannel, u"lyravo:addchannel/"},
    VerbText{ProtocolVerb::AddStation, u"lyravo:addstation/"},
    VerbText{ProtocolVerb::Favorites, u"lyravo:favorites/"},
    VerbText{ProtocolVerb::Play, u"lyravo:play/"},
    VerbText{ProtocolVerb::Add, u"lyravo:add/"},
    VerbText{ProtocolVerb::Playlist, u"lyravo:playlist/"},
    VerbText{ProtocolVerb::Back, u"lyravo:controls/back"},
    VerbText{ProtocolVerb::PlayButton, u"lyravo:controls/play"},
    VerbText{ProtocolVerb::Pause, u"lyravo:controls/pause"},
    VerbText{ProtocolVerb::Stop, u"lyravo:controls/stop"},
    VerbText{ProtocolVerb::Forward, u"lyravo:controls/forward"},
    VerbText{ProtocolVerb::Volume, u"lyravo:volume/"},
};

// The rest up to `separator` (all of it without one), and the text after the last
// `separator` of the whole text (all of it without one).
std::pair<QString, QString> headAndTail(const QString& text, const QString& rest, QChar separator) {
    const qsizetype first = rest.indexOf(separator);
    const qsizetype last = text.lastIndexOf(separator);
    return {first < 0 ? rest : rest.left(first), last < 0 ? text : text.sliced(last + 1)};
}

void run(frmMain& main, const QString& script) {
    main.page().runScript(script);
}

// The player goes to the taskbar the way its minimise button sends it.
void minimize(frmMain& main) {
    main.forms().form6().showMinimized();
}

// The window comes back from the mini player to its normal size.
void returnFromMiniPlayer(frmMain& main) {
    bringToFront(main);
    main.enlargelock = QStringLiteral("true");
    main.Picture5_Click();
}

bool isTrueExactly(const QString& flag) {
    return flag == u"true";
}

// The toast is on screen from its load to its unload.
bool toastShown(frmMain& main) {
    Forms& forms = main.forms();
    return forms.isLoaded(u"Form8") && isTrueExactly(forms.form8().Notify);
}

void addFavorite(frmMain& main, QStringView file, const QString& entry, const QString& notice) {
    appendFavorite(inProgramFolder(file), entry);
    if (isTrueExactly(main.enlargelock)) {
        run(main, scriptCall(u"transparentMessage", {notice}));
        return;
    }
    minimize(main);
    main.forms().form8().showMessage(notice);
}

void carryOut(frmMain& main, const ProtocolAction& action) {
    const QString& rest = action.rest;
    switch (action.verb) {
    case ProtocolVerb::Search:
        run(main, scriptCall(u"searchTabSelect"));
        run(main, QStringLiteral("lock=false"));
        run(main, QStringLiteral("makeRequest(1, ") + scriptString(rest) + u')');
        returnFromMiniPlayer(main);
        break;
    case ProtocolVerb::Channel:
        run(main, scriptCall(u"searchTabSelect"));
        run(main, scriptCall(u"makeRequestImportFromResults", {rest}));
        returnFromMiniPlayer(main);
        break;
    case ProtocolVerb::AddChannel:
        addFavorite(main, kChannelFavoritesFile, rest,
                    QStringLiteral("Channel added to favorites."));
        break;
    case ProtocolVerb::AddStation:
        addFavorite(main, kStationFavoritesFile, rest,
                    QStringLiteral("Station added to favorites."));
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
            main.forms().form8().showMessage(QStringLiteral("Track added to playlist."));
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
        run(main, scriptCall(u"getPrevPlaylist"));
        break;
    case ProtocolVerb::PlayButton:
        run(main, scriptCall(u"play"));
        break;
    case ProtocolVerb::Pause:
        run(main, scriptCall(u"pause"));
        break;
    case ProtocolVerb::Stop:
        run(main, scriptCall(u"stop"));
        break;
    case ProtocolVerb::Forward:
        run(main, scriptCall(u"getNextPlaylist"));
        break;
    case ProtocolVerb::Volume:
        run(main, scriptCall(u"setVolume", {rest}));
        break;
    }
}

} // namespace

// A player minimised through its taskbar window comes back with it, so the two agree.
void bringToFront(frmMain& main) {
    Forms& forms = main.forms();
    if (forms.isLoaded(u"Form6") && forms.form6().isMinimized())
        forms.form6().showNormal();
    ForceFore(main);
}

std::optional<ProtocolAction> findProtocolAction(const QString& decoded) {
    for (const VerbText& verb : kVerbs) {
        if (!decoded.contains(verb.text))
            continue;
        const qsizetype slash = decoded.indexOf(u'/');
        ProtocolAction action{verb.verb, decoded.sliced(slash + 1), {}, {}};
        if (verb.verb == ProtocolVerb::Play || verb.verb == ProtocolVerb::Add)
            std::tie(action.title, action.id) = headAndTail(decoded, action.rest, u'*');
        else if (verb.verb == ProtocolVerb::Playlist)
            std::tie(action.title, action.id) = headAndTail(decoded, action.rest, u'/');
        return action;
    }
    return std::nullopt;
}

// The parts are cut from the decoded text and quoted one by one as they go into the page.
// Cutting first and quoting then gives the same literals as quoting the whole text and
// cutting the quoted text, since quoting never touches "/" or "*" and no verb holds a
// character it adds; it keeps the quoting in the one helper that every page call uses.
void HandleProtocolUrl(frmMain& main, const QString& text) {
    if (text.size() > kProtocolTextLimit)
        return;
    const QString decoded = URLDecode(text);
    if (decoded.isEmpty())
        return;
    if (const std::optional<ProtocolAction> action = findProtocolAction(decoded))
        carryOut(main, *action);
}

} // namespace lyravo

// The verbs of lyravo: URLs and the parts of the text each one takes. Kept apart from the
// actions, which need the player, so the reading can be exercised on its own.

#include "player/protocol/protocolurl.h"

#include <array>
#include <tuple>
#include <utility>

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

} // namespace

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

} // namespace lyravo

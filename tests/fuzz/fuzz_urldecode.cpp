// A text of the protocol inbox as the player reads it: URLDecode, then the lyravo: verb and
// the parts of the text its action takes.

#include "common/textcodec.h"
#include "common/urlcode.h"
#include "player/protocol/protocolurl.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

using namespace lyravo;

bool hasCharBelow0x10(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x10)
            return true;
    }
    return false;
}

void checkAction(const QString& decoded, const ProtocolAction& action) {
    FUZZ_CHECK(decoded.endsWith(action.rest));
    FUZZ_CHECK(action.rest.size() < decoded.size());
    switch (action.verb) {
    case ProtocolVerb::Play:
    case ProtocolVerb::Add:
        FUZZ_CHECK(action.rest.startsWith(action.title) && !action.title.contains(u'*'));
        FUZZ_CHECK(decoded.endsWith(action.id) && !action.id.contains(u'*'));
        break;
    case ProtocolVerb::Playlist:
        FUZZ_CHECK(action.rest.startsWith(action.title) && !action.title.contains(u'/'));
        FUZZ_CHECK(decoded.endsWith(action.id) && !action.id.contains(u'/'));
        break;
    default:
        FUZZ_CHECK(action.title.isEmpty() && action.id.isEmpty());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The inbox gets its texts through the mailbox, which reads the bytes so.
    const QString text = decodeText(fuzz::bytesOf(data, size));
    if (text.size() > kProtocolTextLimit)
        return 0;
    const QString decoded = URLDecode(text);
    // Each escape and "+" gives one byte, each other character stays itself.
    FUZZ_CHECK(decoded.size() <= text.size());
    if (!text.contains(u'%') && !text.contains(u'+'))
        FUZZ_CHECK(decoded == text);
    // URLEncode writes bytes below 0x10 with one hex digit, which decoding cannot tell apart.
    if (!hasCharBelow0x10(text))
        FUZZ_CHECK(URLDecode(URLEncode(text)) == text);

    if (const std::optional<ProtocolAction> action = findProtocolAction(decoded))
        checkAction(decoded, *action);
    return 0;
}

// The texts of the main window's mailbox and the handle switch of the command line, read
// apart from the player that acts on them.

#include "platform/mailbox.h"
#include "player/protocol/handoff.h"

#include <algorithm>

namespace lyravo {
namespace {

constexpr char16_t kHwnd[] = u"/hwnd";

QString withSingleBlanks(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' || !out.endsWith(u' '))
            out += c;
    }
    return out;
}

} // namespace

MailText readMailText(const QString& text) {
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return {};
    const QString verb = text.left(colon).toLower();
    const QString argument = text.sliced(colon + 1);
    if (verb == u"setpartner")
        return {MailVerb::SetPartner, argument};
    if (verb == u"misc")
        return {MailVerb::Misc, argument};
    if (verb == u"confirmed")
        return {MailVerb::Confirmed, argument};
    return {};
}

std::optional<qint64> hwndSwitch(QStringView commandLine) {
    const QString line = withSingleBlanks(commandLine.toString().toLower());
    const qsizetype at = line.indexOf(kHwnd);
    if (at < 0)
        return std::nullopt;
    const qsizetype blank = at + QStringView(kHwnd).size();
    if (blank >= line.size() || line.at(blank) != u' ')
        return std::nullopt;
    const qsizetype end = line.indexOf(u' ', blank + 1);
    const QStringView digits =
        QStringView(line).sliced(blank + 1).left(end < 0 ? line.size() : end - blank - 1);
    const bool allDigits =
        std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // The digits are read as a "SetPartner:" handle is; 0 (none, or too large) is no handle.
    const qint64 handle = allDigits ? handleFromText(digits) : 0;
    if (handle == 0)
        return std::nullopt;
    return handle;
}

qint64 handleFromText(QStringView text) {
    qsizetype at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    qint64 handle = 0;
    for (; at < text.size() && text[at] >= u'0' && text[at] <= u'9'; ++at) {
        handle = handle * 10 + (text[at].unicode() - u'0');
        if (handle > kLargestMailboxHandle)
            return 0;
    }
    return handle;
}

} // namespace lyravo

#include "common/urlcode.h"

namespace lyravo {
namespace {

bool isAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

QString URLEncode(QStringView text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (isAsciiAlnum(byte)) {
            out.append(c);
        } else if (byte == ' ') {
            out.append('+');
        } else {
            out.append('%');
            if (byte >= 0x10)
                out.append(kHex[byte >> 4]);
            out.append(kHex[byte & 0x0F]);
        }
    }
    return QString::fromLatin1(out);
}

bool isBelowBaseUrl(QStringView url, QStringView base) {
    if (base.isEmpty() || !url.startsWith(base, Qt::CaseInsensitive))
        return false;
    if (url.size() == base.size() || base.endsWith(u'/'))
        return true;
    const QChar next = url.at(base.size());
    return next == u'/' || next == u'?' || next == u'#';
}

} // namespace lyravo

/*
 * Encodes and decodes URL text by its UTF-8 bytes and compares web addresses. URLDecode gathers
 * the bytes of the whole text before decodeMixedText turns them into characters, so a character
 * spread over several escapes comes together again. isBelowBaseUrl works on the text as given,
 * while urlOrigin has QUrl take the address apart.
 */
#include "common/urlcode.h"

#include "common/textcodec.h"

#include <QUrl>

namespace lyravo {
namespace {

bool isAsciiAlnum(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString URLDecode(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype plainStart = 0; // characters kept as they are, added as a run (surrogate pairs)
    const auto addPlainUpTo = [&](qsizetype end) {
        bytes.append(text.sliced(plainStart, end - plainStart).toUtf8());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'+') {
            addPlainUpTo(i);
            bytes.append(' ');
            plainStart = i + 1;
        } else if (text[i] == u'%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            addPlainUpTo(i);
            bytes.append(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            // Together with the loop's own step this passes the whole escape, and its result is
            // not scanned again: "%2541" gives "%41", not "A".
            i += 2;
            plainStart = i + 1;
        }
    }
    addPlainUpTo(text.size());
    return decodeMixedText(bytes);
}

QString URLEncode(QStringView text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const QByteArray bytes = text.toUtf8();
    QByteArray out;
    // Three characters for a byte is the longest form, so the buffer does not have to grow.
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
    // The url is longer than the base here, so this index is valid.
    const QChar next = url.at(base.size());
    return next == u'/' || next == u'?' || next == u'#';
}

QString urlOrigin(QStringView url) {
    const QUrl parsed(url.toString());
    const QString scheme = parsed.scheme().toLower();
    const int defaultPort = scheme == u"http" ? 80 : scheme == u"https" ? 443 : -1;
    if (defaultPort < 0 || parsed.host().isEmpty())
        return {};
    // The fully encoded form gives an international host name in ASCII.
    QString host = parsed.host(QUrl::FullyEncoded).toLower();
    if (host.contains(u':')) // an IPv6 address keeps its brackets, as in the address
        host = u'[' + host + u']';
    QString origin = scheme + u"://" + host;
    const int port = parsed.port(defaultPort);
    if (port != defaultPort)
        origin += u':' + QString::number(port);
    return origin;
}

} // namespace lyravo

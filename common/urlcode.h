#pragma once

#include <QString>
#include <QStringView>

namespace lyravo {

// The system's one URL-encoding rule: ASCII letters and digits stay, a blank becomes "+",
// every other UTF-8 byte becomes "%" and its value in upper-case hex without leading
// zeros (so a line feed is "%A", "é" is "%C3%A9"). Full stop, hyphen, slash and the
// like are encoded too; callers rely on that.
QString URLEncode(QStringView text);
// The reverse, byte by byte: "+" is a blank, "%" and two hex digits (either case) is that
// byte, and everything else stays, a "%" without two hex digits after it included. The bytes
// are read as UTF-8, each byte that is not part of valid UTF-8 as Windows-1252.
QString URLDecode(QStringView text);

// True when `url` is the base URL or an address below it: it begins with `base` (without
// regard to case) and the base ends there, at a "/", "?" or "#". So "http://a.org" does
// not count as the beginning of "http://a.org.example.net/". An empty base matches nothing.
bool isBelowBaseUrl(QStringView url, QStringView base);

// The origin of a web address as a document of it reports it in `location.origin`: scheme and
// host in lower case and the port unless it is the scheme's own ("http://127.0.0.1:8470",
// "https://lyravo.com"). Empty for anything that is not a web address with a host.
QString urlOrigin(QStringView url);

} // namespace lyravo

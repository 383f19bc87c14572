/*
 * Pins down the URL text helpers: encoding, decoding, the test for an address below a base, and
 * the origin of an address. Encoder and decoder are checked separately against fixed texts and
 * then as a round trip. They are not exact mirrors: the encoder writes bytes below 0x10 with a
 * single hex digit, while the decoder wants two digits and falls back to Windows-1252 for bytes
 * that are not valid UTF-8. Each test is a pair of slots, the _data one filling the table that the
 * other reads row by row.
 */
#include "common/urlcode.h"

#include <QTest>

using namespace Qt::StringLiterals;

using lyravo::isBelowBaseUrl;
using lyravo::URLDecode;
using lyravo::URLEncode;
using lyravo::urlOrigin;

class TestUrlEncode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodes_data();
    void encodes();
    void decodes_data();
    void decodes();
    void decodingReversesEncoding_data();
    void decodingReversesEncoding();
    void tellsAddressesBelowBase_data();
    void tellsAddressesBelowBase();
    void tellsOrigins_data();
    void tellsOrigins();
};

void TestUrlEncode::encodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");

    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("letters and digits pass") << u"AZaz09"_s << u"AZaz09"_s;
    QTest::newRow("blank becomes plus") << u"a b"_s << u"a+b"_s;
    // Stricter than usual percent-encoding, which leaves the dot, hyphen and underscore alone;
    // here just ASCII letters and digits pass unchanged, and a blank turns into a plus.
    QTest::newRow("punctuation is encoded") << u".-_/:\\'"_s << u"%2E%2D%5F%2F%3A%5C%27"_s;
    QTest::newRow("percent is encoded again") << u"%41"_s << u"%2541"_s;
    // The line feed is 0x0A and loses its leading zero. The result cannot be read back: a decoder
    // takes the following b as the second digit and sees the byte 0xAB.
    QTest::newRow("line feed has one hex digit") << u"a\nb"_s << u"a%Ab"_s;
    QTest::newRow("tab has one hex digit") << u"\t"_s << u"%9"_s;
    QTest::newRow("NUL has one hex digit") << QString(QChar(u'\0')) << u"%0"_s;
    QTest::newRow("latin letter as its UTF-8 bytes") << u"é"_s << u"%C3%A9"_s;
    QTest::newRow("euro sign as three bytes") << u"€"_s << u"%E2%82%AC"_s;
    // The character is a surrogate pair in the QString, so both halves have to be converted
    // together; encoding them one at a time would not give these four bytes.
    QTest::newRow("astral character as four bytes") << u"🎵"_s << u"%F0%9F%8E%B5"_s;
    QTest::newRow("a whole path") << u"/home/ann/My Music/Don't.mp3"_s
                                  << u"%2Fhome%2Fann%2FMy+Music%2FDon%27t%2Emp3"_s;
    QTest::newRow("plus and ampersand") << u"a+b&c=d"_s << u"a%2Bb%26c%3Dd"_s;
}

void TestUrlEncode::encodes() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(URLEncode(text), encoded);
}

void TestUrlEncode::decodes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("plus and %20 are blanks") << u"two+words%20here"_s << u"two words here"_s;
    QTest::newRow("encoded plus stays a plus") << u"a%2Bb"_s << u"a+b"_s;
    QTest::newRow("either case of hex") << u"%2f%2F%3a"_s << u"//:"_s;
    // %25 yields a percent sign that must not be joined with the 41 after it, or the result would
    // be A.
    QTest::newRow("decoded once only") << u"%2541"_s << u"%41"_s;
    QTest::newRow("percent at the end") << u"100%"_s << u"100%"_s;
    QTest::newRow("percent and one character") << u"a%4"_s << u"a%4"_s;
    // A percent sign without two hex digits stays as text and scanning goes on right behind it: in
    // %%41 the first sign is kept and the second still starts %41, which is A.
    QTest::newRow("percent and no hex digits") << u"%zz%4g%%41"_s << u"%zz%4g%A"_s;
    QTest::newRow("NUL byte") << u"a%00b"_s << (u"a"_s + QChar(u'\0') + u"b"_s);
    QTest::newRow("UTF-8 bytes") << u"%C3%A9t%C3%A9"_s << u"été"_s;
    QTest::newRow("astral character") << u"%F0%9F%8E%B5"_s << u"🎵"_s;
    QTest::newRow("Windows-1252 byte") << u"caf%E9"_s << u"café"_s;
    QTest::newRow("Windows-1252 euro") << u"%80"_s << u"€"_s;
    // E9 would open a three-byte UTF-8 sequence, but C3 cannot continue it, so E9 alone is read as
    // Windows-1252. C3 A9 is then valid UTF-8, which shows that the fallback works per byte and
    // not for the whole text.
    QTest::newRow("both kinds mixed") << u"%E9%C3%A9"_s << u"éé"_s;
    // These bytes would spell the surrogate U+D800, which UTF-8 forbids, so they are read singly
    // as í, a no-break space and €.
    QTest::newRow("encoded surrogate is not UTF-8") << u"%ED%A0%80"_s << u"í\u00A0€"_s;
    QTest::newRow("overlong form is not UTF-8") << u"%C0%AF"_s << u"À¯"_s;
    QTest::newRow("cut sequence") << u"%E2%82x"_s << u"â‚x"_s;
    QTest::newRow("characters kept as they are") << u"é🎵'\\"_s << u"é🎵'\\"_s;
    QTest::newRow("kept characters beside a 1252 byte") << u"é%E9"_s << u"éé"_s;
    // EF BB BF is also the UTF-8 byte order mark, which a stock decoder may swallow at the start;
    // here it has to survive.
    QTest::newRow("U+FEFF first is a character") << u"%EF%BB%BFx"_s << u"\uFEFFx"_s;
    QTest::newRow("U+FEFF after a 1252 byte") << u"%E9%EF%BB%BFx"_s << u"é\uFEFFx"_s;
}

void TestUrlEncode::decodes() {
    QFETCH(QString, text);
    QFETCH(QString, decoded);
    QCOMPARE(URLDecode(text), decoded);
}

void TestUrlEncode::decodingReversesEncoding_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("path") << u"/home/ann/My Music/Don't.mp3"_s;
    // Bytes below 0x10 are encoded with one hex digit, which no decoder reads back.
    QTest::newRow("symbols") << u"a+b&c=d%e\\~"_s;
    QTest::newRow("non-latin") << u"Москва 東京 🎵"_s;
    QTest::newRow("zero-width no-break space first") << u"\uFEFFa\uFEFF"_s;
}

void TestUrlEncode::decodingReversesEncoding() {
    QFETCH(QString, text);
    QCOMPARE(URLDecode(URLEncode(text)), text);
}

void TestUrlEncode::tellsAddressesBelowBase_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("below");

    const QString base = u"http://127.0.0.1:8470"_s;
    QTest::newRow("page below") << u"http://127.0.0.1:8470/v2/index.php?x=1"_s << base << true;
    QTest::newRow("base itself") << base << base << true;
    QTest::newRow("other letter case") << u"HTTP://127.0.0.1:8470/v2/"_s << base << true;
    QTest::newRow("query right after") << u"http://127.0.0.1:8470?a"_s << base << true;
    // The base is a plain prefix of this address, yet the port differs. What follows the base must
    // therefore be the end, a slash or a question mark, as the rows above show.
    QTest::newRow("longer port") << u"http://127.0.0.1:84701/"_s << base << false;
    QTest::newRow("longer host") << u"http://lyravo.com.example.net/"_s << u"http://lyravo.com"_s
                                 << false;
    QTest::newRow("base ending in slash") << u"http://a.org/x"_s << u"http://a.org/"_s << true;
    QTest::newRow("other site") << u"https://example.org/"_s << base << false;
    // An empty text is a prefix of any address, so without a rule of its own an empty base would
    // match everything.
    QTest::newRow("empty base") << u"http://a.org/"_s << QString() << false;
}

void TestUrlEncode::tellsAddressesBelowBase() {
    QFETCH(QString, url);
    QFETCH(QString, base);
    QFETCH(bool, below);
    QCOMPARE(isBelowBaseUrl(url, base), below);
}

// The origin must be the very text a document of the address reports, or the documents'
// own check would refuse the player's page or let another one through.
void TestUrlEncode::tellsOrigins_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("origin");

    QTest::newRow("loopback with port") << u"http://127.0.0.1:8470"_s << u"http://127.0.0.1:8470"_s;
    QTest::newRow("path and query dropped")
        << u"http://127.0.0.1:8470/v2/index.php?a=1#x"_s << u"http://127.0.0.1:8470"_s;
    QTest::newRow("letter case") << u"HTTPS://Lyravo.COM/"_s << u"https://lyravo.com"_s;
    QTest::newRow("scheme's own port") << u"http://a.org:80/"_s << u"http://a.org"_s;
    QTest::newRow("https's own port") << u"https://a.org:443"_s << u"https://a.org"_s;
    // Port 80 is the default of http, not of https, so it has to stay in the origin.
    QTest::newRow("other port of https") << u"https://a.org:80"_s << u"https://a.org:80"_s;
    QTest::newRow("IPv6") << u"http://[::1]:8470/"_s << u"http://[::1]:8470"_s;
    // The host is given in its ASCII (Punycode) form, as browsers report it.
    QTest::newRow("international host")
        << u"http://b\u00FCcher.example/"_s << u"http://xn--bcher-kva.example"_s;
    // Addresses without a web origin give an empty string, so a caller must not take two empty
    // results for the same origin.
    QTest::newRow("file") << u"file:///etc/passwd"_s << QString();
    QTest::newRow("no host") << u"http:/x"_s << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("script") << u"javascript:alert(1)"_s << QString();
}

void TestUrlEncode::tellsOrigins() {
    QFETCH(QString, url);
    QFETCH(QString, origin);
    QCOMPARE(urlOrigin(url), origin);
}

QTEST_APPLESS_MAIN(TestUrlEncode)
#include "tst_urlencode.moc"

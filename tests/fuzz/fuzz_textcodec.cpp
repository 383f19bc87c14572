// Text read from disk and the wire: UTF-8, with Windows-1252 for what is not valid UTF-8,
// whole (decodeText) or byte by byte (decodeMixedText). Qt's own UTF-8 decoder is the
// reference for what valid UTF-8 is.

#include "common/textcodec.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lyravo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QByteArray body = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8.decode(body);
    const bool validUtf8 = !utf8.hasError();
    // Byte by byte, a U+FEFF is a character wherever it stands.
    QStringDecoder keepingFeff(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless |
                                   QStringConverter::Flag::ConvertInitialBom);
    const QString bodyKeepingFeff = keepingFeff.decode(body);

    const QString whole = decodeText(bytes);
    const QString mixed = decodeMixedText(bytes);
    if (validUtf8) {
        FUZZ_CHECK(whole == asUtf8);
        FUZZ_CHECK(decodeMixedText(body) == bodyKeepingFeff);
    } else {
        FUZZ_CHECK(whole.size() == bytes.size()); // one character per byte
    }
    FUZZ_CHECK(mixed.size() <= bytes.size());
    // The result is valid text: encoded again it reads back the same.
    FUZZ_CHECK(decodeMixedText(mixed.toUtf8()) == mixed);
    FUZZ_CHECK(decodeMixedText(whole.toUtf8()) == whole);
    return 0;
}

// The mailbox: a frame read off the wire in pieces of any size, then the text as the main
// window reads it ("SetPartner:", "Confirmed:", "misc:") and as a command line's "/hwnd".

#include "platform/mailbox.h"
#include "platform/mailboxframe.h"
#include "player/protocol/handoff.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QtEndian>

#include <algorithm>

namespace {

using namespace lyravo;

// Feeds the bytes as a socket hands them over: at most what the reader wants, in pieces of
// `piece` bytes (0: all that is there).
qsizetype feed(MailFrameReader& reader, QByteArrayView bytes, qsizetype piece) {
    qsizetype at = 0;
    while (reader.state() == MailFrameReader::State::Reading && at < bytes.size()) {
        qsizetype wanted = std::min<qsizetype>(reader.bytesWanted(), bytes.size() - at);
        if (piece > 0)
            wanted = std::min(wanted, piece);
        FUZZ_CHECK(reader.take(bytes.sliced(at, wanted)) == wanted);
        at += wanted;
    }
    return at;
}

void checkFrame(QByteArrayView bytes, qsizetype piece) {
    MailFrameReader reader;
    const qsizetype used = feed(reader, bytes, piece);
    if (bytes.size() < kMailLengthBytes) {
        FUZZ_CHECK(reader.state() == MailFrameReader::State::Reading);
        return;
    }
    const quint32 length = qFromBigEndian<quint32>(bytes.data());
    if (length > kMailMaxTextBytes) {
        FUZZ_CHECK(reader.state() == MailFrameReader::State::Refused);
        FUZZ_CHECK(used == kMailLengthBytes && reader.bytesWanted() == 0);
        return;
    }
    if (bytes.size() - kMailLengthBytes < qsizetype(length)) {
        FUZZ_CHECK(reader.state() == MailFrameReader::State::Reading);
        FUZZ_CHECK(reader.bytesWanted() == kMailLengthBytes + qint64(length) - bytes.size());
        return;
    }
    FUZZ_CHECK(reader.state() == MailFrameReader::State::Complete);
    FUZZ_CHECK(used == kMailLengthBytes + qsizetype(length));
    // Nothing is taken past the frame.
    FUZZ_CHECK(reader.take(bytes) == 0 && reader.bytesWanted() == 0);
    const QString text = reader.text();

    // The text framed again, as a sender does, reads back the same.
    if (!fuzz::startsWithByteOrderMark(text)) {
        const std::optional<QByteArray> again = frameMailText(text);
        FUZZ_CHECK(again.has_value());
        MailFrameReader second;
        FUZZ_CHECK(second.take(*again) == again->size());
        FUZZ_CHECK(second.state() == MailFrameReader::State::Complete && second.text() == text);
    }

    const MailText mail = readMailText(text);
    if (mail.verb != MailVerb::None)
        FUZZ_CHECK(text.endsWith(mail.argument) && text.size() > mail.argument.size());
    if (mail.verb == MailVerb::SetPartner) {
        const qint64 handle = handleFromText(mail.argument);
        FUZZ_CHECK(handle >= 0 && handle <= kLargestMailboxHandle);
    }
    if (const std::optional<qint64> starter = hwndSwitch(text))
        FUZZ_CHECK(*starter > 0 && *starter <= kLargestMailboxHandle);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    // The first byte picks the size of the pieces the wire delivers.
    const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    checkFrame(bytes, qsizetype(data[0] % 8));
    return 0;
}

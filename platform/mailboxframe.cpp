/*
 * Converts a text to its length-prefixed wire form and rebuilds it from pieces. The reader leaves
 * Reading once, for Complete or Refused, and then takes nothing more.
 */
#include "platform/mailboxframe.h"

#include "common/textcodec.h"

#include <QtEndian>

#include <algorithm>

namespace lyravo {

std::optional<QByteArray> frameMailText(const QString& text) {
    const QByteArray body = text.toUtf8();
    if (body.size() > qsizetype(kMailMaxTextBytes))
        return std::nullopt;
    QByteArray frame(kMailLengthBytes, '\0');
    qToBigEndian<quint32>(quint32(body.size()), frame.data());
    frame.append(body);
    return frame;
}

qint64 MailFrameReader::bytesWanted() const {
    if (state_ != State::Reading)
        return 0;
    return length_ ? qint64(*length_) - body_.size() : kMailLengthBytes - header_.size();
}

qsizetype MailFrameReader::take(QByteArrayView bytes) {
    qsizetype taken = 0;
    while (state_ == State::Reading && taken < bytes.size()) {
        // A pass ends where the header or the text ends, so the two never mix. Given the frame of
        // "Hi" (length 2) and one stray byte, the passes take 4 and 2 bytes and the call returns
        // 6.
        const qsizetype wanted = qsizetype(std::min<qint64>(bytesWanted(), bytes.size() - taken));
        const QByteArrayView piece = bytes.sliced(taken, wanted);
        taken += wanted;
        if (!length_) {
            header_ += piece;
            if (header_.size() == kMailLengthBytes) {
                length_ = qFromBigEndian<quint32>(header_.constData());
                if (*length_ > kMailMaxTextBytes)
                    state_ = State::Refused;
            }
        } else {
            body_ += piece;
        }
        // Checked after header bytes too: a length of 0 completes the frame here, as no text byte
        // will follow.
        if (state_ == State::Reading && length_ && body_.size() == qsizetype(*length_))
            state_ = State::Complete;
    }
    return taken;
}

QString MailFrameReader::text() const {
    return state_ == State::Complete ? decodeText(body_) : QString();
}

} // namespace lyravo

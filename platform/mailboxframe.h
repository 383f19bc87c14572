#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace lyravo {

// A text on the mailbox wire: its UTF-8 length as four bytes, big-endian, at most 1 MiB, then
// its UTF-8 bytes.
inline constexpr qsizetype kMailLengthBytes = 4;
inline constexpr quint32 kMailMaxTextBytes = 1024 * 1024;

// The frame of a text; nothing when the text is too long for a receiver to take.
std::optional<QByteArray> frameMailText(const QString& text);

// Reads one frame as its bytes arrive, in pieces of any size. It asks for the bytes of the
// frame only, so a peer cannot make the receiver buffer more than one text; a length over
// the limit refuses the frame, and nothing is taken after the frame is complete.
class MailFrameReader {
public:
    enum class State { Reading, Complete, Refused };

    // How many bytes the frame still needs: what is left of the length, then of the text.
    qint64 bytesWanted() const;
    // Takes the bytes the frame still needs from the front of `bytes`; how many it took.
    qsizetype take(QByteArrayView bytes);
    State state() const { return state_; }
    // The length the frame announced, once its four bytes are in.
    std::optional<quint32> length() const { return length_; }
    // The text of a complete frame: UTF-8, or Windows-1252 where it is not valid UTF-8.
    QString text() const;

private:
    QByteArray header_;
    std::optional<quint32> length_;
    QByteArray body_;
    State state_ = State::Reading;
};

} // namespace lyravo

#pragma once

#include <QByteArray>
#include <QString>

namespace lyravo {

// Text on disk and on the wire is UTF-8. Bytes that are not valid UTF-8 come from the
// earlier Windows versions and are read as Windows-1252.
QString decodeText(const QByteArray& bytes);
// Bytes in which UTF-8 and Windows-1252 may mix, as in a decoded URL: each valid UTF-8
// sequence is read as UTF-8, each other byte as Windows-1252.
QString decodeMixedText(const QByteArray& bytes);

} // namespace lyravo

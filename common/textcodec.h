#pragma once

#include <QByteArray>
#include <QString>

namespace lyravo {

// Text on disk and on the wire is UTF-8. Bytes that are not valid UTF-8 come from the
// earlier Windows versions and are read as Windows-1252.
QString decodeText(const QByteArray& bytes);

} // namespace lyravo

#include "player/windows/favorites.h"

#include "common/files.h"
#include "common/textcodec.h"
#include "player/logging.h"

namespace lyravo {
namespace {

constexpr QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

QByteArray favoriteLine(QStringView entry) {
    QString line = entry.toString();
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line.toUtf8() + "\r\n";
}

} // namespace

bool appendFavorite(const QString& path, QStringView entry) {
    QByteArray content;
    if (FileExists(path)) {
        // A file that exists but cannot be read must not be replaced by the new line alone.
        const std::optional<QByteArray> existing = readFile(path);
        if (!existing) {
            qCWarning(lcWindows) << "favourite not added, the file cannot be read:" << path;
            return false;
        }
        content = *existing;
    }
    // Otherwise the new entry would be glued to the last one. A file that holds only its
    // byte-order mark has no last line, and a line end there would read as an empty entry.
    const qsizetype start = content.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    if (content.size() > start && !content.endsWith('\n') && !content.endsWith('\r'))
        content += "\r\n";
    content += favoriteLine(entry);
    if (!writeFileAtomically(path, content)) {
        qCWarning(lcWindows) << "favourite not added, the file cannot be written:" << path;
        return false;
    }
    return true;
}

QStringList parseFavorites(const QByteArray& content) {
    QStringList entries;
    const qsizetype size = content.size();
    qsizetype start = content.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    while (start < size) {
        qsizetype end = start;
        while (end < size && content[end] != '\r' && content[end] != '\n')
            ++end;
        entries.append(decodeText(content.sliced(start, end - start)));
        if (end + 1 < size && content[end] == '\r' && content[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    return entries;
}

QStringList readFavorites(const QString& path) {
    return parseFavorites(readFile(path).value_or(QByteArray()));
}

bool writeFavorites(const QString& path, const QStringList& entries) {
    QByteArray content;
    for (const QString& entry : entries)
        content += favoriteLine(entry);
    if (!writeFileAtomically(path, content)) {
        qCWarning(lcWindows) << "favourite not added, the file cannot be written:" << path;
        return false;
    }
    return true;
}

} // namespace lyravo

#include "player/windows/favorites.h"

#include "common/files.h"

namespace lyravo {

bool appendFavorite(const QString& path, QStringView entry) {
    QByteArray content;
    if (FileExists(path)) {
        // A file that exists but cannot be read must not be replaced by the new line alone.
        const std::optional<QByteArray> existing = readFile(path);
        if (!existing)
            return false;
        content = *existing;
    }
    QString line = entry.toString();
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    content += line.toUtf8() + "\r\n";
    return writeFileAtomically(path, content);
}

} // namespace lyravo

#include "common/files.h"

#include "common/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace lyravo {

bool FileExists(const QString& fileName) {
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir();
}

bool DirExists(const QString& dirName) {
    if (dirName.isEmpty())
        return false;
    return QFileInfo(dirName).isDir();
}

QString FileName(QStringView withPath) {
    const qsizetype slash = withPath.lastIndexOf(u'/');
    return withPath.mid(slash + 1).toString();
}

QStringList listFolderFiles(const QString& folder) {
    if (folder.isEmpty())
        return {};
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot,
                                  QDir::Name | QDir::IgnoreCase);
}

std::optional<QByteArray> readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

std::optional<QString> readTextFile(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    return decodeText(*bytes);
}

bool writeFileAtomically(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool writeTextFile(const QString& path, QStringView text) {
    return writeFileAtomically(path, text.toUtf8());
}

} // namespace lyravo

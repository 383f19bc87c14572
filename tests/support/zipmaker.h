#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace lyravo::test {

struct ZipEntry {
    enum Kind { File, Folder, Symlink };
    QString name;
    Kind kind = File;
    QByteArray content;       // a symbolic link's target
    unsigned permissions = 0; // 0: 0644 for files, 0755 otherwise
};

// A zip written by libarchive's own writer, entries exactly as given (names unchecked).
QByteArray zipOf(const QList<ZipEntry>& entries);

} // namespace lyravo::test

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace lyravo {

// True when the path names an existing entry that is not a folder; any failure is false.
bool FileExists(const QString& fileName);
// True when the path names an existing folder; any failure is false.
bool DirExists(const QString& dirName);
// The text after the last "/"; a text without one is returned whole.
QString FileName(QStringView withPath);

// Names of the files of a folder (no folders, no hidden files, no recursion), sorted by
// name without regard to case, the order the original file system lists them. A missing or
// unreadable folder lists nothing.
QStringList listFolderFiles(const QString& folder);

// Reads a whole file; nothing when it cannot be opened or read.
std::optional<QByteArray> readFile(const QString& path);
// Reads a whole text file (UTF-8, or Windows-1252 where it is not valid UTF-8).
std::optional<QString> readTextFile(const QString& path);

// Replaces the file's content in one step: the bytes go to a temporary file beside it,
// which is renamed over the old one, so a failure never leaves a half-written file.
bool writeFileAtomically(const QString& path, const QByteArray& content);
// Writes text as UTF-8, atomically. Line ends are the caller's (the system writes CR LF).
bool writeTextFile(const QString& path, QStringView text);

} // namespace lyravo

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

// Replaces the file's content in one step: the bytes go to a hidden part file beside it,
// which is renamed over the old one, so a failure or a kill never leaves a half-written
// file. A link is written through. Part files that earlier writes of the same file left
// behind (their program was killed) are removed first.
bool writeFileAtomically(const QString& path, const QByteArray& content);
// Removes the part files of writes cut short in the folder, of one file or (without a name)
// of all; those of programs still running stay.
void removeInterruptedWrites(const QString& folder, const QString& fileName = QString());
// Writes text as UTF-8, atomically. Line ends are the caller's (the system writes CR LF).
bool writeTextFile(const QString& path, QStringView text);

} // namespace lyravo

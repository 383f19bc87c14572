#include "installation/installation.h"

#include "platform/libarchivezip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace lyravo {
namespace {

// One line per path the installation touches, written before the first rename:
//   "F <path>"  a file that replaces an existing one (whose old version goes to the backup)
//   "N <path>"  a file that is new
//   "D <path>"  a folder that is new
// Paths are relative to the program folder, UTF-8, percent-encoded (a name may hold a line
// break).
constexpr char kListFile[] = "installed-files";
constexpr char kCompleteFile[] = "complete";

enum class Kind : char { Replaced = 'F', NewFile = 'N', NewFolder = 'D' };

struct ListEntry {
    Kind kind;
    QString path;
};

QString renameFailure(const QString& path) {
    return u'"' + path + u"\" could not be put in place: " +
           QString::fromLocal8Bit(std::strerror(errno));
}

bool renamePath(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool existsOrIsLink(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Files and folders of the extracted update, relative to its folder, parents before children.
void listStaged(const QString& staging, QStringList& files, QStringList& folders) {
    QDirIterator it(staging, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(staging);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = base.relativeFilePath(info.filePath());
        if (info.isDir() && !info.isSymLink())
            folders.append(relative);
        else
            files.append(relative);
    }
    folders.sort();
    files.sort();
}

QByteArray encodeEntries(const QList<ListEntry>& entries) {
    QByteArray text;
    for (const ListEntry& entry : entries)
        text +=
            char(entry.kind) + QByteArray(" ") + entry.path.toUtf8().toPercentEncoding() + "\r\n";
    return text;
}

QList<ListEntry> decodeEntries(const QByteArray& text) {
    QList<ListEntry> entries;
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.size() < 3 || line.at(1) != ' ')
            continue;
        const char kind = line.at(0);
        if (kind != 'F' && kind != 'N' && kind != 'D')
            continue;
        entries.append(
            {Kind(kind), QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(2)))});
    }
    return entries;
}

bool writeWhole(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.commit();
}

// The staging and backup folders are the installation's own: an update may not write there.
bool isReservedPath(const QString& relative) {
    const QString first = relative.section(u'/', 0, 0);
    return first == kUpdateStagingFolder || first == kUpdateBackupFolder;
}

} // namespace

Installation::Installation(QString programFolder, qint64 largestUnpacked)
    : folder_(std::move(programFolder))
    , largestUnpacked_(largestUnpacked) {}

QString Installation::stagingFolder() const {
    return folder_ + u'/' + kUpdateStagingFolder;
}

QString Installation::backupFolder() const {
    return folder_ + u'/' + kUpdateBackupFolder;
}

QString Installation::listPath() const {
    return backupFolder() + u'/' + QLatin1StringView(kListFile);
}

QString Installation::completeMarker() const {
    return backupFolder() + u'/' + QLatin1StringView(kCompleteFile);
}

Installation::Result Installation::install(const QString& archivePath) {
    cleanUpInterrupted();
    const QString staging = stagingFolder();
    const auto refuse = [&](const QString& message) {
        QDir(staging).removeRecursively();
        return Result{Outcome::Refused, message};
    };
    if (const QString message = extractZipIntoStaging(archivePath, staging, largestUnpacked_);
        !message.isEmpty())
        return refuse(message);

    QStringList files;
    QStringList folders;
    listStaged(staging, files, folders);
    if (files.isEmpty())
        return refuse(QStringLiteral("The update holds no files."));
    QList<ListEntry> entries;
    for (const QString& relative : std::as_const(folders)) {
        if (isReservedPath(relative))
            return refuse(u'"' + relative + u"\" may not be written by an update.");
        const QFileInfo target(folder_ + u'/' + relative);
        if (!target.exists() && !target.isSymLink())
            entries.append({Kind::NewFolder, relative});
        else if (!target.isDir())
            return refuse(u'"' + relative + u"\" is a file in the installation, not a folder.");
    }
    for (const QString& relative : std::as_const(files)) {
        if (isReservedPath(relative))
            return refuse(u'"' + relative + u"\" may not be written by an update.");
        const QFileInfo target(folder_ + u'/' + relative);
        if (target.isDir() && !target.isSymLink())
            return refuse(u'"' + relative + u"\" is a folder in the installation, not a file.");
        entries.append(
            {existsOrIsLink(target.filePath()) ? Kind::Replaced : Kind::NewFile, relative});
    }

    // From the written list on, every step can be taken back.
    if (!QDir().mkpath(backupFolder()) || !writeWhole(listPath(), encodeEntries(entries))) {
        QDir(backupFolder()).removeRecursively();
        return refuse(QStringLiteral("The installation folder could not be written."));
    }
    const auto fail = [&](const QString& message) {
        rollBack();
        return Result{Outcome::Failed, message};
    };
    for (const ListEntry& entry : std::as_const(entries)) {
        if (entry.kind == Kind::NewFolder) {
            if (!QDir().mkdir(folder_ + u'/' + entry.path))
                return fail(u'"' + entry.path + u"\" could not be made.");
            continue;
        }
        const QString target = folder_ + u'/' + entry.path;
        if (entry.kind == Kind::Replaced) {
            const QString kept = backupFolder() + u'/' + entry.path;
            if (!QDir().mkpath(QFileInfo(kept).path()) || !renamePath(target, kept))
                return fail(renameFailure(entry.path));
        }
        if (!renamePath(staging + u'/' + entry.path, target))
            return fail(renameFailure(entry.path));
    }
    if (!writeWhole(completeMarker(), QByteArray()))
        return fail(QStringLiteral("The installation folder could not be written."));
    QDir(staging).removeRecursively();
    return {Outcome::Installed, {}};
}

// Each step looks at where the file is now, so a rollback interrupted in its turn can simply
// be run again.
void Installation::rollBack() {
    QFile list(listPath());
    const QList<ListEntry> entries =
        list.open(QIODevice::ReadOnly) ? decodeEntries(list.readAll()) : QList<ListEntry>();
    list.close();
    const QString staging = stagingFolder();
    for (qsizetype i = entries.size() - 1; i >= 0; --i) {
        const ListEntry& entry = entries[i];
        const QString target = folder_ + u'/' + entry.path;
        switch (entry.kind) {
        case Kind::Replaced:
            if (const QString kept = backupFolder() + u'/' + entry.path; existsOrIsLink(kept))
                renamePath(kept, target);
            break;
        case Kind::NewFile:
            // Still in the staging folder: it never reached the installation.
            if (!existsOrIsLink(staging + u'/' + entry.path))
                QFile::remove(target);
            break;
        case Kind::NewFolder:
            QDir().rmdir(target); // only when empty: nothing of the user's is lost
            break;
        }
    }
    QDir(staging).removeRecursively();
    QDir(backupFolder()).removeRecursively();
}

void Installation::commit() {
    QDir(stagingFolder()).removeRecursively();
    QDir(backupFolder()).removeRecursively();
}

void Installation::cleanUpInterrupted() {
    if (QFileInfo::exists(completeMarker()))
        commit();
    else if (QFileInfo::exists(listPath()))
        rollBack();
    else
        commit(); // nothing was moved yet: the leftovers are only copies
}

} // namespace lyravo

#include "common/files.h"

#include "common/processstate.h"
#include "common/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace lyravo {
namespace {

// A write under way lives beside its target as ".<name>.lyravo-<process id>-<n>": hidden,
// and named for its process, so that one cut short by a kill can be told from one going on
// in another program, and cleared away.
constexpr QStringView kPartMarker = u".lyravo-";

// What a part file's name tells: the file it was to replace and the process that wrote it.
struct PartName {
    QStringView target;
    qint64 writer = 0;
};

std::optional<PartName> readPartName(QStringView name) {
    const qsizetype marker = name.lastIndexOf(kPartMarker);
    if (!name.startsWith(u'.') || marker < 2)
        return std::nullopt;
    const QStringView rest = name.sliced(marker + kPartMarker.size());
    const qsizetype dash = rest.indexOf(u'-');
    if (dash < 1)
        return std::nullopt;
    bool isProcess = false;
    bool isNumber = false;
    const qint64 writer = rest.first(dash).toLongLong(&isProcess);
    (void)rest.sliced(dash + 1).toULongLong(&isNumber);
    if (!isProcess || !isNumber)
        return std::nullopt;
    return PartName{name.sliced(1, marker - 1), writer};
}

// Writing through a link writes the file it points to, and the link stays a link.
QString followLinks(const QString& path) {
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

struct PartFile {
    int fd = -1;
    QByteArray path;
};

// A new part file for the target; a name that a process with the same id left before is
// skipped.
PartFile createPartFile(const QFileInfo& target) {
    static std::atomic<quint64> number{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = u'.' + target.fileName() + kPartMarker + QString::number(::getpid()) +
                             u'-' + QString::number(number++);
        PartFile part{-1, QFile::encodeName(target.path() + u'/' + name)};
        part.fd = ::open(part.path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (part.fd >= 0 || errno != EEXIST)
            return part;
    }
    return {};
}

// A file that is replaced keeps who may read and write it.
void keepPermissions(int fd, const QString& target) {
    struct stat existing {};
    if (::stat(QFile::encodeName(target).constData(), &existing) == 0)
        (void)::fchmod(fd, existing.st_mode & 07777);
}

bool writeWhole(int fd, const QByteArray& content) {
    const char* data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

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
    const QString target = followLinks(path);
    const QFileInfo info(target);
    removeInterruptedWrites(info.path(), info.fileName());
    const PartFile part = createPartFile(info);
    if (part.fd < 0)
        return false;
    keepPermissions(part.fd, target);
    const bool written = writeWhole(part.fd, content) && ::fdatasync(part.fd) == 0;
    const bool closed = ::close(part.fd) == 0;
    if (written && closed &&
        ::rename(part.path.constData(), QFile::encodeName(target).constData()) == 0)
        return true;
    ::unlink(part.path.constData());
    return false;
}

void removeInterruptedWrites(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    const QStringList parts =
        dir.entryList({u".*"_s + kPartMarker + u'*'}, QDir::Files | QDir::Hidden);
    for (const QString& name : parts) {
        const std::optional<PartName> part = readPartName(name);
        if (part && (fileName.isEmpty() || part->target == fileName) &&
            !processRunning(part->writer))
            QFile::remove(dir.filePath(name));
    }
}

bool writeTextFile(const QString& path, QStringView text) {
    return writeFileAtomically(path, text.toUtf8());
}

} // namespace lyravo

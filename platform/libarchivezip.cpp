#include "platform/libarchivezip.h"

#include "platform/procprocesses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string_view>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcArchive, "lyravo.archive", QtWarningMsg)

constexpr size_t kReadBlockSize = 64 * 1024;

struct ReadDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
struct WriteDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
using ReadArchive = std::unique_ptr<archive, ReadDeleter>;
using DiskWriter = std::unique_ptr<archive, WriteDeleter>;

enum class EntryFault { None, Outside, OtherFolder, Link, Kind };

QString libraryError(archive* a) {
    const char* text = archive_error_string(a);
    return text ? QString::fromLocal8Bit(text).trimmed() : QStringLiteral("unknown error");
}

QString entryName(archive_entry* entry) {
    const char* name = archive_entry_pathname(entry);
    return name ? QString::fromLocal8Bit(name) : QString();
}

// True when the entry is the folder itself (as a folder) or lies inside it. The name is
// compared as written, byte for byte, the way the writer will place it: "Blue/" is another
// folder than "blue/", and "./blue/" is refused rather than read.
bool liesIn(std::string_view name, std::string_view folder, bool isFolder) {
    if (!name.starts_with(folder))
        return false;
    std::string_view rest = name.substr(folder.size());
    if (!rest.empty() && rest.front() != '/')
        return false;
    rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
    return !rest.empty() || isFolder;
}

EntryFault faultOf(archive_entry* entry, const QByteArray& onlyFolder) {
    const char* name = archive_entry_pathname(entry);
    if (!name || !*name || *name == '/')
        return EntryFault::Outside;
    for (std::string_view rest(name); !rest.empty();) {
        const size_t slash = rest.find('/');
        if (rest.substr(0, slash) == "..")
            return EntryFault::Outside;
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    if (!onlyFolder.isEmpty() &&
        !liesIn(name, std::string_view(onlyFolder.constData(), size_t(onlyFolder.size())),
                archive_entry_filetype(entry) == AE_IFDIR))
        return EntryFault::OtherFolder;
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry))
        return EntryFault::Link;
    switch (archive_entry_filetype(entry)) {
    case AE_IFREG:
    case AE_IFDIR:
        return EntryFault::None;
    case AE_IFLNK:
        return EntryFault::Link;
    default:
        return EntryFault::Kind;
    }
}

QString faultMessage(EntryFault fault, const QString& archiveName, const QString& entry,
                     const QString& onlyFolder) {
    const QString start = u'"' + archiveName + u"\" was not extracted: its entry \"" + entry;
    switch (fault) {
    case EntryFault::Outside:
        return start + u"\" would lie outside the folder.";
    case EntryFault::OtherFolder:
        return start + u"\" would lie outside the folder \"" + onlyFolder + u"\".";
    case EntryFault::Link:
        return start + u"\" is a link.";
    case EntryFault::Kind:
        return start + u"\" is neither a file nor a folder.";
    case EntryFault::None:
        break;
    }
    return {};
}

bool startsLikeZip(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(2) == "PK";
}

QString readFailure(archive* reader, const QString& path, bool anyEntryRead) {
    const QString name = QFileInfo(path).fileName();
    if (!anyEntryRead && !startsLikeZip(path))
        return u'"' + name + u"\" is not a zip archive.";
    return u'"' + name + u"\" is damaged: " + libraryError(reader);
}

// Opens the archive for reading, or gives the message why it cannot be.
ReadArchive openZip(const QString& path, QString& message) {
    ReadArchive reader(archive_read_new());
    if (!reader) {
        message = QStringLiteral("The archive reader could not be made.");
        return nullptr;
    }
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_filename(reader.get(), QFile::encodeName(path).constData(),
                                   kReadBlockSize) != ARCHIVE_OK) {
        if (QFile file(path); file.open(QIODevice::ReadOnly))
            message = readFailure(reader.get(), path, false);
        else
            message = u'"' + QFileInfo(path).fileName() + u"\" could not be opened.";
        return nullptr;
    }
    return reader;
}

QString tooLargeMessage(const QString& archiveName) {
    return u'"' + archiveName + u"\" was not extracted: it unpacks to more than it may.";
}

QString tooManyMessage(const QString& archiveName) {
    return u'"' + archiveName + u"\" was not extracted: it holds more entries than it may.";
}

// The rules every entry is held to, as it is read; the same for the check and the writing.
class EntryRules {
public:
    EntryRules(const QString& path, const ArchiveLimits& limits)
        : archiveName_(QFileInfo(path).fileName())
        , limits_(limits)
        , onlyFolder_(QFile::encodeName(limits.onlyFolder)) {}

    // Empty when the entry's name, kind and stated size are allowed, and there may be one
    // more entry.
    QString admit(archive_entry* entry) {
        if (++entries_ > limits_.mostEntries)
            return tooManyMessage(archiveName_);
        if (const EntryFault fault = faultOf(entry, onlyFolder_); fault != EntryFault::None)
            return faultMessage(fault, archiveName_, entryName(entry), limits_.onlyFolder);
        // A size the entry states is refused before anything of it is unpacked; the data is
        // counted too, since a stated size can lie.
        if (archive_entry_size_is_set(entry) &&
            archive_entry_size(entry) > limits_.largestUnpacked - unpacked_)
            return tooLargeMessage(archiveName_);
        return {};
    }
    // Empty while the data unpacked so far stays within the limit.
    QString count(size_t size) {
        unpacked_ += static_cast<qint64>(size);
        return unpacked_ > limits_.largestUnpacked ? tooLargeMessage(archiveName_) : QString();
    }

private:
    QString archiveName_;
    const ArchiveLimits& limits_;
    QByteArray onlyFolder_;
    qint64 entries_ = 0;
    qint64 unpacked_ = 0;
};

// Reads every entry and its data: the names and kinds are checked and the data decompressed
// (which checks its CRC) as far as the limits allow, so a refused or damaged archive writes
// nothing at all.
QString checkArchive(const QString& path, const ArchiveLimits& limits) {
    QString message;
    const ReadArchive reader = openZip(path, message);
    if (!reader)
        return message;
    archive* a = reader.get();
    EntryRules rules(path, limits);
    bool anyEntryRead = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(a, &entry);
        if (header == ARCHIVE_EOF)
            return {};
        if (header < ARCHIVE_WARN)
            return readFailure(a, path, anyEntryRead);
        anyEntryRead = true;
        if (const QString refusal = rules.admit(entry); !refusal.isEmpty())
            return refusal;
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        // A warning here is a bad CRC: the data is not what was packed.
        int data = ARCHIVE_OK;
        while ((data = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
            if (const QString refusal = rules.count(size); !refusal.isEmpty())
                return refusal;
        }
        if (data != ARCHIVE_EOF)
            return readFailure(a, path, anyEntryRead);
    }
}

// libarchive writes an entry at its path relative to the working folder, and its secure
// flags judge that relative path; so the extraction runs inside the destination, and the
// previous working folder is restored afterwards. The program's logic runs on one thread.
class WorkingFolder {
public:
    explicit WorkingFolder(const QString& folder)
        : previous_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        entered_ = previous_ >= 0 && ::chdir(QFile::encodeName(folder).constData()) == 0;
    }
    ~WorkingFolder() {
        if (entered_ && ::fchdir(previous_) != 0)
            qCWarning(lcArchive) << "could not return to the previous working folder";
        if (previous_ >= 0)
            ::close(previous_);
    }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;
    bool entered() const { return entered_; }

private:
    int previous_;
    bool entered_ = false;
};

// The owner keeps full use of what is extracted: a folder the archive marks unreadable
// could be neither moved into place nor removed with its staging folder.
void keepOwnerAccess(archive_entry* entry) {
    const mode_t owner = archive_entry_filetype(entry) == AE_IFDIR ? S_IRWXU : S_IRUSR | S_IWUSR;
    archive_entry_set_perm(entry, archive_entry_perm(entry) | owner);
}

QString writeArchive(const QString& path, const QString& folder, const ArchiveLimits& limits) {
    QString message;
    const ReadArchive reader = openZip(path, message);
    if (!reader)
        return message;
    // Declared before the writer, so the writer finishes its deferred work on the folders
    // before the working folder changes back.
    const WorkingFolder inside(folder);
    if (!inside.entered())
        return u"The folder \"" + folder + u"\" could not be entered.";
    DiskWriter disk(archive_write_disk_new());
    if (!disk)
        return QStringLiteral("The archive writer could not be made.");
    archive_write_disk_set_options(
        disk.get(), ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS |
                        ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_UNLINK);

    archive* a = reader.get();
    archive* w = disk.get();
    const QString archiveName = QFileInfo(path).fileName();
    EntryRules rules(path, limits);
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(a, &entry);
        if (header == ARCHIVE_EOF)
            break;
        if (header < ARCHIVE_WARN)
            return readFailure(a, path, true);
        // Checked again: the file may have changed since it was checked.
        if (const QString refusal = rules.admit(entry); !refusal.isEmpty())
            return refusal;
        const auto writeFailure = [&]() -> QString {
            return u'"' + entryName(entry) + u"\" could not be written: " + libraryError(w);
        };
        keepOwnerAccess(entry);
        if (archive_write_header(w, entry) < ARCHIVE_WARN)
            return writeFailure();
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int data = ARCHIVE_OK;
        while ((data = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
            if (const QString refusal = rules.count(size); !refusal.isEmpty())
                return refusal;
            if (archive_write_data_block(w, block, size, offset) < ARCHIVE_WARN)
                return writeFailure();
        }
        if (data != ARCHIVE_EOF)
            return readFailure(a, path, true);
        if (archive_write_finish_entry(w) < ARCHIVE_WARN)
            return writeFailure();
    }
    if (archive_write_close(w) < ARCHIVE_WARN)
        return u"\"" + archiveName + u"\" could not be extracted completely: " + libraryError(w);
    return {};
}

// Extraction goes into a hidden staging folder beside the entries' final places and is moved
// into place afterwards: a folder that is new appears whole in one rename, a file replaces its
// old version in one rename. A program killed in the middle leaves its staging folder, never a
// half-written skin that would pass as installed.
constexpr QLatin1StringView kStagingPrefix(".lyravo-extract-");

// Staging folders of extractions whose program has ended ("<prefix><process id>-<random>").
void removeAbandonedStaging(const QString& folder) {
    const QStringList names = QDir(folder).entryList({kStagingPrefix + u'*'},
                                                     QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        bool isNumber = false;
        const qint64 owner =
            name.sliced(kStagingPrefix.size()).section(u'-', 0, 0).toLongLong(&isNumber);
        if (!isNumber || !ProcProcesses().isRunning(owner))
            QDir(folder + u'/' + name).removeRecursively();
    }
}

// Moves every entry of `from` to the same place below `to`: a missing entry by one rename
// of it whole, an existing folder entry by entry, an existing file by a rename over it.
QString moveInto(const QString& from, const QString& to) {
    const QFileInfoList entries = QDir(from).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        const QString target = to + u'/' + entry.fileName();
        const QFileInfo existing(target);
        const bool mergeFolders = entry.isDir() && existing.isDir() && !existing.isSymLink();
        if (mergeFolders) {
            if (const QString message = moveInto(entry.filePath(), target); !message.isEmpty())
                return message;
            continue;
        }
        // A folder in the way of a file, or a file in the way of a folder, is not replaced.
        if ((existing.exists() || existing.isSymLink()) && (entry.isDir() || existing.isDir()))
            return u'"' + entry.fileName() +
                   u"\" could not be written: something else of that "
                   u"name is in the way.";
        if (::rename(QFile::encodeName(entry.filePath()).constData(),
                     QFile::encodeName(target).constData()) != 0)
            return u'"' + entry.fileName() + u"\" could not be written: " +
                   QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}

} // namespace

QString checkZipArchive(const QString& archivePath, const ArchiveLimits& limits) {
    return checkArchive(archivePath, limits);
}

QString extractZipIntoStaging(const QString& archivePath, const QString& folder,
                              qint64 largestUnpacked) {
    if (!QDir().mkpath(folder))
        return u"The folder \"" + folder + u"\" could not be made.";
    ArchiveLimits limits;
    limits.largestUnpacked = largestUnpacked;
    return writeArchive(archivePath, folder, limits);
}

QString LibarchiveZip::extractZip(const QString& archivePath, const QString& folder,
                                  const ArchiveLimits& limits) {
    if (const QString fault = checkZipArchive(archivePath, limits); !fault.isEmpty())
        return fault;
    if (!QDir().mkpath(folder))
        return u"The folder \"" + folder + u"\" could not be made.";
    removeAbandonedStaging(folder);
    QTemporaryDir staging(folder + u'/' + kStagingPrefix + QString::number(::getpid()) +
                          u"-XXXXXX");
    if (!staging.isValid())
        return u"The folder \"" + folder + u"\" could not be written: " + staging.errorString();
    if (const QString message = writeArchive(archivePath, staging.path(), limits);
        !message.isEmpty())
        return message;
    return moveInto(staging.path(), folder);
}

} // namespace lyravo

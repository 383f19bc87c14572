#include "platform/procprocesses.h"

#include "common/processstate.h"

#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <csignal>
#include <limits>
#include <memory>

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace lyravo {
namespace {

// A /proc entry name that is a process id; 0 for the other entries ("self", "net", ...).
qint64 processId(const char* name) {
    qint64 id = 0;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || id > std::numeric_limits<pid_t>::max() / 10)
            return 0;
        id = id * 10 + (*c - '0');
    }
    return id <= std::numeric_limits<pid_t>::max() ? id : 0;
}

QByteArray procPath(qint64 id) {
    return "/proc/" + QByteArray::number(id);
}

// kill() reads 0 and negative ids as whole process groups or every process we may signal,
// so only a single process id within pid_t is looked at.
bool isSingleProcessId(qint64 id) {
    return id > 0 && id <= std::numeric_limits<pid_t>::max();
}

bool ownedByUs(qint64 id) {
    struct stat info {};
    return ::stat(procPath(id).constData(), &info) == 0 && info.st_uid == ::getuid();
}

// The target of /proc/<id>/exe, however long; empty when it cannot be read.
QByteArray executablePath(qint64 id) {
    const QByteArray link = procPath(id) + "/exe";
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t length = ::readlink(link.constData(), target.data(), target.size());
        if (length <= 0)
            return {};
        if (length < target.size()) {
            target.truncate(length);
            return target;
        }
        target.resize(target.size() * 2); // may have been cut short: read again
    }
}

QString executableName(QByteArray path) {
    // The kernel marks an executable replaced or removed since the start this way.
    static constexpr char kDeleted[] = " (deleted)";
    if (path.endsWith(kDeleted))
        path.chop(qsizetype(sizeof kDeleted) - 1);
    return QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

QList<ProcessEntry> ProcProcesses::list() {
    QList<ProcessEntry> entries;
    const std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
    if (!proc)
        return entries;
    while (const dirent* entry = ::readdir(proc.get())) {
        const qint64 id = processId(entry->d_name);
        if (id == 0 || !ownedByUs(id))
            continue;
        const QByteArray path = executablePath(id);
        if (path.isEmpty())
            continue;
        entries.append({id, executableName(path)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.id < b.id; });
    return entries;
}

bool ProcProcesses::terminate(qint64 id) {
    if (!isSingleProcessId(id) || !ownedByUs(id))
        return false;
    return ::kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

bool ProcProcesses::isRunning(qint64 id) {
    return isSingleProcessId(id) && ownedByUs(id) && processRunning(id);
}

std::optional<qint64> ProcProcesses::startDetached(const QString& program,
                                                   const QString& workingFolder) {
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(workingFolder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 processId = 0;
    if (!process.startDetached(&processId))
        return std::nullopt;
    return processId;
}

bool ProcProcesses::runHiddenAndWait(const QString& program, const QStringList& arguments,
                                     const QString& workingFolder,
                                     const std::function<void(qint64 id)>& started) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    // Unread pipes would fill up and stall a talkative tool; nothing reads its output.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop, &process] {
        if (process.state() == QProcess::NotRunning)
            loop.quit();
    });
    process.start();
    if (!process.waitForStarted(-1))
        return false;
    if (started)
        started(process.processId());
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    return true;
}

} // namespace lyravo

#include "common/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace lyravo {

QString programFolder() {
    QString folder = qEnvironmentVariable("LYRAVO_HOME");
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    return folder;
}

QString inProgramFolder(QStringView relative) {
    return programFolder() + u'/' + relative;
}

std::optional<qint64> startDetachedQuietly(const QString& program, const QString& folder) {
    QProcess process;
    process.setProgram(program);
    process.setWorkingDirectory(folder);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    qint64 processId = 0;
    if (!process.startDetached(&processId))
        return std::nullopt;
    return processId;
}

} // namespace lyravo

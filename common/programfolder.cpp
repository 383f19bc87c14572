#include "common/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace lyravo {

namespace {

// The player asks before its application object exists (its start's first request goes out
// then); the kernel's link to the running executable says what Qt would say later.
QString runningProgramFolder() {
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
}

} // namespace

QString programFolder() {
    QString folder = qEnvironmentVariable("LYRAVO_HOME");
    if (folder.isEmpty())
        folder = runningProgramFolder();
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    return folder;
}

QString inProgramFolder(QStringView relative) {
    return programFolder() + u'/' + relative;
}

} // namespace lyravo

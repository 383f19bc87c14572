#include "common/programfolder.h"

#include <QCoreApplication>
#include <QDir>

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

} // namespace lyravo

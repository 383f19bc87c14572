/*
 * Hands addresses and program starts over to Qt, returning whether Qt reported success.
 */
#include "platform/qtshell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace lyravo {

bool QtShell::openUrl(const QString& url) {
    // fromUserInput() also accepts a bare host name or an absolute folder path.
    return QDesktopServices::openUrl(QUrl::fromUserInput(url));
}

bool QtShell::startProgram(const QString& program, const QStringList& arguments,
                           const QString& workingFolder) {
    return QProcess::startDetached(program, arguments, workingFolder);
}

} // namespace lyravo

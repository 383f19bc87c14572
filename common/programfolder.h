#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace lyravo {

// The base of every local path: the folder of the running executable, or LYRAVO_HOME
// when that is set (tests and packaged installs use it). Never ends in "/".
QString programFolder();
// programFolder() + "/" + relative.
QString inProgramFolder(QStringView relative);
// Starts `program` detached in `folder`, its input and output on /dev/null so that nobody
// reading this program's output waits for it; its process id, or none.
std::optional<qint64> startDetachedQuietly(const QString& program, const QString& folder);

} // namespace lyravo

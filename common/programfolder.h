#pragma once

#include <QString>
#include <QStringView>

namespace lyravo {

// The base of every local path: the folder of the running executable, or LYRAVO_HOME
// when that is set (tests and packaged installs use it). Never ends in "/". Also before the
// application object exists.
QString programFolder();
// programFolder() + "/" + relative.
QString inProgramFolder(QStringView relative);

} // namespace lyravo

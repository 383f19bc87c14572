#pragma once

#include "tests/support/testenvironment.h"

#include <QColor>
#include <QStringList>

namespace lyravo::test {

// Every picture file a complete skin holds: 27 button pictures and 8 frame pieces.
QStringList skinPictureFiles();
// A skin folder with its marker file and every picture, each a plain picture of the given
// colour at its built-in size, so a test can tell which file a control shows.
void addSkinWithPictures(const TestProgramFolder& folder, const QString& name, QColor colour);

} // namespace lyravo::test

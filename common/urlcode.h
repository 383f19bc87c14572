#pragma once

#include <QString>
#include <QStringView>

namespace lyravo {

// The system's one URL-encoding rule: ASCII letters and digits stay, a blank becomes "+",
// every other UTF-8 byte becomes "%" and its value in upper-case hex without leading
// zeros (so a line feed is "%A", "é" is "%C3%A9"). Full stop, hyphen, slash and the
// like are encoded too; callers rely on that.
QString URLEncode(QStringView text);

} // namespace lyravo

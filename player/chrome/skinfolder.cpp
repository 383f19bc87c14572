#include "player/chrome/skinfolder.h"

#include "common/files.h"

namespace lyravo {

QString skinFolder(const QString& programFolder, const QString& name) {
    return programFolder + u"/skins/" + name;
}

bool isUsableSkin(const QString& programFolder, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
        name.contains(QChar(u'\0')))
        return false;
    return FileExists(skinFolder(programFolder, name) + u'/' + QString::fromUtf16(kSkinMarkerFile));
}

} // namespace lyravo

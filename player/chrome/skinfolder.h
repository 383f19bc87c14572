#pragma once

#include <QString>

namespace lyravo {

inline constexpr char16_t kDefaultSkin[] = u"default";
// A folder is a skin when it holds this file; its keys are never read.
inline constexpr char16_t kSkinMarkerFile[] = u"settings.ini";

// programFolder + "/skins/" + name.
QString skinFolder(const QString& programFolder, const QString& name);
// True when the name is a plain folder name (no separator, not "." or "..") whose folder
// below "skins" holds the marker file: a name never leads outside the skins folder.
bool isUsableSkin(const QString& programFolder, const QString& name);

} // namespace lyravo

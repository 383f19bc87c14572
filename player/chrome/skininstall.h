#pragma once

#include <QString>

#include <optional>

namespace lyravo {

class frmMain;

inline constexpr char16_t kInstallFailedMessage[] = u"Could not complete installation.";
inline constexpr char16_t kInstallFailedTitle[] = u"Error";

// The skin name of a downloaded skin archive: its file name without the extension (from
// the last full stop) and without the download cache's counter "[N]" just before it, so
// "blue[1].zip" and "blue[12].zip" give "blue" and "my.skin[1].zip" gives "my.skin".
// Nothing when the file name has no extension or what is left is no plain folder name
// (empty, "." or ".."), so a name never leads outside the skins folder.
std::optional<QString> skinNameOfDownload(const QString& path);

// The skin installation: downloads the skin archive, extracts it into the skins folder and
// reloads the page with the new skin, or with "default" when the archive held no usable skin.
// Every outcome is reported to the user.
void installSkin(frmMain& main, const QString& url);

} // namespace lyravo

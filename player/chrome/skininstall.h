#pragma once

#include <QString>

#include <optional>

namespace lyravo {

inline constexpr char16_t kInstallFailedMessage[] = u"Could not complete installation.";
inline constexpr char16_t kInstallFailedTitle[] = u"Error";

// The skin name of a downloaded skin archive: its file name without the extension (from
// the last full stop) and without the download cache's counter "[N]" just before it, so
// "blue[1].zip" and "blue[12].zip" give "blue" and "my.skin[1].zip" gives "my.skin".
// Nothing when the file name has no extension or what is left is no plain folder name
// (empty, "." or ".."), so a name never leads outside the skins folder.
std::optional<QString> skinNameOfDownload(const QString& path);

} // namespace lyravo

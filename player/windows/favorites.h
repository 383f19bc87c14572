#pragma once

#include <QString>
#include <QStringView>

namespace lyravo {

// The two favourites lists of the program folder: one entry per line, each ended by CR LF,
// in the order they were added, duplicates kept.
inline constexpr char16_t kStationFavoritesFile[] = u"stationfavs.lyv";
inline constexpr char16_t kChannelFavoritesFile[] = u"channelfavs.lyv";

// Adds the entry as the file's last line, creating the file when it is missing. A CR or
// LF inside the entry becomes a blank, so that one entry is always one line. The file is
// replaced in one step: a failure leaves it as it was.
bool appendFavorite(const QString& path, QStringView entry);

} // namespace lyravo

#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lyravo {

// The two favourites lists of the program folder: one entry per line, each ended by CR LF,
// in the order they were added, duplicates kept.
inline constexpr char16_t kStationFavoritesFile[] = u"stationfavs.lyv";
inline constexpr char16_t kChannelFavoritesFile[] = u"channelfavs.lyv";
// What the player says once an entry has been added, whoever asked for it.
inline constexpr char16_t kStationAddedNotice[] = u"Station added to favorites.";
inline constexpr char16_t kChannelAddedNotice[] = u"Channel added to favorites.";

// Adds the entry as the file's last line, creating the file when it is missing. A CR or
// LF inside the entry becomes a blank, so that one entry is always one line; a last line
// left without its line end gets one first. The file is replaced in one step: a failure
// leaves it as it was, is logged, and gives false.
bool appendFavorite(const QString& path, QStringView entry);

// The entries of a favourites file's content. CR LF, a lone CR and a lone LF each end a
// line; the last line needs no line end; an empty line is an empty entry. Each line is
// decoded on its own (UTF-8, or Windows-1252 where it is not valid UTF-8), as files of the
// earlier versions hold lines of both.
QStringList parseFavorites(const QByteArray& content);
// The entries of a favourites file; a missing or unreadable file has none.
QStringList readFavorites(const QString& path);
// Replaces the file with exactly these entries, each followed by CR LF, in one step.
bool writeFavorites(const QString& path, const QStringList& entries);

} // namespace lyravo

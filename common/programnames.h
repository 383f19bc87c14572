#pragma once

#include <QStringView>

// The programs of the program folder under their Linux file names.
namespace lyravo::programs {

inline constexpr QStringView kPlayer = u"lyravo";
inline constexpr QStringView kEncoder = u"lyravo-encoder";
inline constexpr QStringView kUpdater = u"lyravo-update";
inline constexpr QStringView kProtocolHandler = u"lprotocol";
// Plays the player's sounds, one a run.
inline constexpr QStringView kSoundPlayer = u"lyravo-sound";

// The player's application title: the title of its message boxes that have none of their own.
inline constexpr QStringView kPlayerTitle = u"Lyravo Player";

// The player's version, as the player server and the web site are told it.
inline constexpr QStringView kPlayerVersion = u"2.00";

} // namespace lyravo::programs

#pragma once

#include <QString>

// The page fields the host reads and writes: forms and their elements, by name.
namespace lyravo::pagefields {

inline const QString kPlayerForm = QStringLiteral("player");
inline const QString kCommand = QStringLiteral("detect");    // the command word
inline const QString kArgument = QStringLiteral("transmit"); // its argument; data back
inline const QString kArgument2 = QStringLiteral("transmit2");
inline const QString kPlaylist = QStringLiteral("playlistdata");

inline const QString kPhraseForm = QStringLiteral("form1");
inline const QString kPhrase = QStringLiteral("tags");

inline const QString kSignInForm = QStringLiteral("form");
inline const QString kSignIn1 = QStringLiteral("txt1");
inline const QString kSignIn2 = QStringLiteral("txt2");
inline const QString kSignInButton = QStringLiteral("txt3");

} // namespace lyravo::pagefields

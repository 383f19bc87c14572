#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace lyravo {

inline constexpr char16_t kSettingsFileName[] = u"settings.lyv";

// What "settings.lyv" holds, as read at startup. Missing keys read as empty texts; a width
// or height that is not a 16-bit number reads as nothing.
struct StoredSettings {
    QString skin;
    QString hq;
    QString sync;
    std::optional<qint16> width;
    std::optional<qint16> height;
    QString twitterUsername;
    QString twitterPassword; // always plain here
    QString autotweet;
    QString clientToken;
    QString siteTxt1;
    QString siteTxt2;
};

// The values written back at shutdown; sizes are the window's current size in twips.
struct SettingsToWrite {
    int widthTwips = 0;
    int heightTwips = 0;
    QString skin;
    QString hq;
    QString sync;
    QString autotweet;
    QString twitterUsername;
    QString twitterPassword; // plain; stored protected
};

// Reads every key, one at a time, in the order of the file's table.
StoredSettings readSettings(const QString& settingsFile);
// Empties the sections "settings" and "twitter", then writes their eight keys in order.
// Sections "client" and "site" are left as they are. The password is stored sealed; one that
// cannot be sealed, or an unopenable sealed one not replaced, keeps its stored line. False
// when any write failed.
bool writeSettings(const QString& settingsFile, const SettingsToWrite& values);

// A decimal 16-bit signed number, blanks around it allowed.
std::optional<qint16> parseInt16(const QString& text);

} // namespace lyravo

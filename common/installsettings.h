#pragma once

#include <QString>

namespace lyravo {

// Settings of the installation, kept in "install.ini" of the program folder:
//   [servers]
//   player=<base URL of the player server>
//   site=<base URL of the web site>
//   [update]
//   public_key=<the update-signing key: minisign's public-key line, base64>
// A missing file or server key takes the built-in default, the reference server on loopback.
//
// The file names the servers the player trusts and the key that updates must carry, so a
// file that another user can change is refused (a user other than this one or root owns it,
// or its group or others may write it): it is then not read at all, the other
// fields hold the built-in defaults with no update key, and `refusal` says why.
struct InstallSettings {
    QString playerServer;    // base URL without trailing "/"
    QString webSite;         // base URL without trailing "/"
    QString updatePublicKey; // empty when none is set: no update is then accepted
    QString refusal;         // empty when the file was used or is missing

    bool refused() const { return !refusal.isEmpty(); }
};

inline constexpr char16_t kInstallFileName[] = u"install.ini";
inline constexpr char16_t kDefaultServerBase[] = u"http://127.0.0.1:8470";

// The path of install.ini in the program folder.
QString installFile(const QString& programFolder);

InstallSettings readInstallSettings(const QString& programFolder);

// One value of the program folder's install.ini, as ReadIni reads it; empty when the file
// is missing or refused.
QString readInstallValue(const QString& programFolder, const QString& section, const QString& key);

} // namespace lyravo

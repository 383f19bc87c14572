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
struct InstallSettings {
    QString playerServer;    // base URL without trailing "/"
    QString webSite;         // base URL without trailing "/"
    QString updatePublicKey; // empty when none is set: no update is then accepted
};

inline constexpr char16_t kInstallFileName[] = u"install.ini";
inline constexpr char16_t kDefaultServerBase[] = u"http://127.0.0.1:8470";

InstallSettings readInstallSettings(const QString& programFolder);

} // namespace lyravo

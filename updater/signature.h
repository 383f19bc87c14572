#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace lyravo {

// What the check of a signature found.
struct MinisignCheck {
    QString error; // empty when the file is signed by the key; else why not, for the user
    QByteArray trustedComment; // the signed trusted comment; set only when error is empty
};

// Checks a detached minisign signature (Ed25519) of a file against a minisign public key:
// the base64 line of a minisign public-key file. The formats are minisignformat.h's. The
// signature file is read once, so the trusted comment handed back is the one that was checked.
MinisignCheck verifyMinisign(const QString& filePath, const QString& signaturePath,
                             const QString& publicKey);

// Why an update whose checked trusted comment is this may not replace the installed version:
// its "version:" field is missing or does not sort after installedVersion (isNewerVersion, the
// player's own rule). Empty when the update is newer.
QString versionRefusal(QByteArrayView trustedComment, const QString& installedVersion);

} // namespace lyravo

#pragma once

#include <QString>

namespace lyravo {

// Checks a detached minisign signature (Ed25519) of a file against a minisign public key.
//
// The key is the base64 line of a minisign public-key file: "Ed", an 8-byte key id and the
// 32-byte key. A signature file has four lines: an untrusted comment, the base64 signature
// line ("Ed" for a signature of the file itself or "ED" for one of its BLAKE2b-512 hash, the
// key id, 64 bytes of signature), the trusted comment ("trusted comment: " and its text), and
// the base64 signature of the file's signature followed by that text.
//
// Empty when the file is signed by the key and the trusted comment is intact; otherwise why
// not, for the user.
QString verifyMinisign(const QString& filePath, const QString& signaturePath,
                       const QString& publicKey);

} // namespace lyravo

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The texts of minisign, read as bytes and nothing else: no key material is used here, so
// the readers can be tested and fuzzed on their own. signature.cpp checks what they read.
namespace lyravo::minisign {

inline constexpr qsizetype kAlgorithmSize = 2;
inline constexpr qsizetype kKeyIdSize = 8;
inline constexpr qsizetype kPublicKeySize = 32; // Ed25519
inline constexpr qsizetype kSignatureSize = 64; // Ed25519

// The base64 line of a public-key file: "Ed", the key id and the key.
struct PublicKey {
    QByteArray keyId;
    QByteArray key;
};

// A signature file: an untrusted comment, the base64 signature line ("Ed" for a signature of
// the file itself, "ED" for one of its BLAKE2b-512 hash; the key id; the signature), the
// trusted comment ("trusted comment: " and its text), and the base64 global signature, made
// over the signature followed by the trusted comment.
struct Signature {
    QByteArray algorithm; // "Ed" or "ED"
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment; // without its prefix
    QByteArray globalSignature;
};

// The key of a public-key line, surrounding blanks allowed; nothing when it is not one.
std::optional<PublicKey> parsePublicKey(QByteArrayView line);

// The parts of a signature file, lines ending in LF or CR LF; nothing when it is not one.
std::optional<Signature> parseSignature(QByteArrayView text);

// The version an update claims: the value of the one field "version:" among the trusted
// comment's tab-separated fields (minisign writes its own as "timestamp:...\tfile:..."),
// read as UTF-8. Nothing when the field is missing, empty or given more than once.
std::optional<QString> versionField(QByteArrayView trustedComment);

} // namespace lyravo::minisign

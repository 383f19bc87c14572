/*
 * Checks a file against its minisign signature, then judges the version its trusted comment
 * claims. verifyMinisign() parses key and signature, compares key ids, builds the signed message
 * and verifies two Ed25519 signatures through libsodium, stopping at the first failure with a text
 * for the user. versionRefusal() verifies no signature itself, so it must be given the comment
 * from a check that returned no error.
 */
#include "updater/signature.h"

#include "common/versionorder.h"
#include "updater/minisignformat.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

#include <optional>

namespace lyravo {
namespace {

// libsodium takes key and signature as bare pointers and reads these fixed lengths, so a mismatch
// has to stop the build.
static_assert(minisign::kPublicKeySize == crypto_sign_PUBLICKEYBYTES);
static_assert(minisign::kSignatureSize == crypto_sign_BYTES);

constexpr qsizetype kHashSize = crypto_generichash_BYTES_MAX; // BLAKE2b-512
// A signature file is four short lines; anything much longer is not one.
constexpr qint64 kLargestSignatureFile = 64 * 1024;
constexpr qint64 kReadBlock = 1024 * 1024;

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

bool verifyDetached(const QByteArray& signature, const QByteArray& message, const QByteArray& key) {
    return crypto_sign_verify_detached(bytes(signature), bytes(message),
                                       static_cast<unsigned long long>(message.size()),
                                       bytes(key)) == 0;
}

// BLAKE2b-512 of the whole file, read in blocks so a large archive is never held whole.
std::optional<QByteArray> hashFile(QFile& file) {
    crypto_generichash_state state;
    // The null key of length 0 selects the unkeyed hash. The output length enters BLAKE2b's
    // parameters, so init and final must use the same one.
    if (crypto_generichash_init(&state, nullptr, 0, kHashSize) != 0)
        return std::nullopt;
    while (!file.atEnd()) {
        const QByteArray block = file.read(kReadBlock);
        // An empty read is a failure only when the file reports an error. A short block is normal:
        // 2.5 MiB arrives as 1, 1 and 0.5 MiB.
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        crypto_generichash_update(&state, bytes(block), static_cast<size_t>(block.size()));
    }
    QByteArray hash(kHashSize, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), kHashSize);
    return hash;
}

// The signed message: the file itself ("Ed") or its hash ("ED").
std::optional<QByteArray> signedMessage(const QString& path, const QByteArray& algorithm) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (algorithm == "ED")
        return hashFile(file);
    QByteArray whole = file.readAll();
    // readAll() returns an empty array both for an empty file and on failure; only error() tells
    // them apart.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return whole;
}

std::optional<QByteArray> readSignatureFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestSignatureFile)
        return std::nullopt;
    return file.readAll();
}

// The trusted comment stays empty, so an unverified one never reaches the caller.
MinisignCheck refused(const char16_t* why) {
    return {QString::fromUtf16(why), {}};
}

} // namespace

MinisignCheck verifyMinisign(const QString& filePath, const QString& signaturePath,
                             const QString& publicKey) {
    // A repeated call returns 1, which is success too; only a negative value is a failure.
    if (sodium_init() < 0)
        return refused(u"The signature check could not be started.");
    const std::optional<minisign::PublicKey> key = minisign::parsePublicKey(publicKey.toLatin1());
    if (!key)
        return refused(u"No valid update key is set in the installation settings.");
    const std::optional<QByteArray> text = readSignatureFile(signaturePath);
    const std::optional<minisign::Signature> signature =
        text ? minisign::parseSignature(*text) : std::nullopt;
    if (!signature)
        return refused(u"The update's signature is missing or damaged.");
    // The id is a mere label and proves nothing, but comparing it first gives a clearer message
    // before the whole file is read.
    if (signature->keyId != key->keyId)
        return refused(u"The update is signed with another key.");
    const std::optional<QByteArray> message = signedMessage(filePath, signature->algorithm);
    if (!message)
        return refused(u"The update could not be read.");
    if (!verifyDetached(signature->signature, *message, key->key))
        return refused(u"The update does not match its signature.");
    // The first signature does not cover the trusted comment. Without this second check the
    // claimed version could be altered while the file still verified.
    if (!verifyDetached(signature->globalSignature,
                        signature->signature + signature->trustedComment, key->key))
        return refused(u"The update's trusted comment does not match its signature.");
    return {QString(), signature->trustedComment};
}

QString versionRefusal(QByteArrayView trustedComment, const QString& installedVersion) {
    const std::optional<QString> version = minisign::versionField(trustedComment);
    if (!version)
        return QStringLiteral("The update does not say which version it is.");
    // Both values go in through one arg() call, so a "%2" inside the claimed version is not
    // replaced in turn.
    if (!isNewerVersion(*version, installedVersion))
        return QStringLiteral("The update's version %1 is not newer than the installed %2.")
            .arg(*version, installedVersion);
    return {};
}

} // namespace lyravo

#include "updater/signature.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>

#include <sodium.h>

#include <optional>

namespace lyravo {
namespace {

constexpr qsizetype kKeyIdSize = 8;
constexpr qsizetype kKindSize = 2;
constexpr qsizetype kPublicKeyLineSize = kKindSize + kKeyIdSize + crypto_sign_PUBLICKEYBYTES;
constexpr qsizetype kSignatureLineSize = kKindSize + kKeyIdSize + crypto_sign_BYTES;
constexpr qsizetype kHashSize = crypto_generichash_BYTES_MAX; // BLAKE2b-512
// A signature file is four short lines; anything much longer is not one.
constexpr qint64 kLargestSignatureFile = 64 * 1024;
constexpr qint64 kReadBlock = 1024 * 1024;
constexpr char kTrustedPrefix[] = "trusted comment: ";

struct PublicKey {
    QByteArray keyId;
    QByteArray key;
};

struct Signature {
    QByteArray kind; // "Ed" or "ED"
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment;
    QByteArray globalSignature;
};

// Strict base64: a decoding that drops or tolerates anything is not the text that was signed.
std::optional<QByteArray> decodeBase64(const QByteArray& text) {
    const auto decoded =
        QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

std::optional<PublicKey> parsePublicKey(const QString& text) {
    const std::optional<QByteArray> bytes = decodeBase64(text.trimmed().toLatin1());
    if (!bytes || bytes->size() != kPublicKeyLineSize || !bytes->startsWith("Ed"))
        return std::nullopt;
    return PublicKey{bytes->mid(kKindSize, kKeyIdSize), bytes->mid(kKindSize + kKeyIdSize)};
}

QByteArray withoutCarriageReturn(QByteArray line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

std::optional<Signature> parseSignature(const QByteArray& file) {
    QByteArrayList lines = file.split('\n');
    if (lines.size() < 4)
        return std::nullopt;
    for (QByteArray& line : lines)
        line = withoutCarriageReturn(line);
    // Anything after the fourth line may only be the final line break.
    for (qsizetype i = 4; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            return std::nullopt;
    }
    if (!lines[0].startsWith("untrusted comment: ") || !lines[2].startsWith(kTrustedPrefix))
        return std::nullopt;
    const std::optional<QByteArray> line = decodeBase64(lines[1]);
    const std::optional<QByteArray> global = decodeBase64(lines[3]);
    if (!line || line->size() != kSignatureLineSize || !global ||
        global->size() != crypto_sign_BYTES)
        return std::nullopt;
    Signature signature;
    signature.kind = line->first(kKindSize);
    signature.keyId = line->mid(kKindSize, kKeyIdSize);
    signature.signature = line->mid(kKindSize + kKeyIdSize);
    signature.trustedComment = lines[2].mid(qsizetype(sizeof kTrustedPrefix) - 1);
    signature.globalSignature = *global;
    if (signature.kind != "Ed" && signature.kind != "ED")
        return std::nullopt;
    return signature;
}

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
    if (crypto_generichash_init(&state, nullptr, 0, kHashSize) != 0)
        return std::nullopt;
    while (!file.atEnd()) {
        const QByteArray block = file.read(kReadBlock);
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return std::nullopt;
        crypto_generichash_update(&state, bytes(block), static_cast<size_t>(block.size()));
    }
    QByteArray hash(kHashSize, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), kHashSize);
    return hash;
}

// The signed message: the file itself ("Ed") or its hash ("ED").
std::optional<QByteArray> signedMessage(const QString& path, const QByteArray& kind) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (kind == "ED")
        return hashFile(file);
    QByteArray whole = file.readAll();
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

} // namespace

QString verifyMinisign(const QString& filePath, const QString& signaturePath,
                       const QString& publicKey) {
    if (sodium_init() < 0)
        return QStringLiteral("The signature check could not be started.");
    const std::optional<PublicKey> key = parsePublicKey(publicKey);
    if (!key)
        return QStringLiteral("No valid update key is set in the installation settings.");
    const std::optional<QByteArray> text = readSignatureFile(signaturePath);
    const std::optional<Signature> signature = text ? parseSignature(*text) : std::nullopt;
    if (!signature)
        return QStringLiteral("The update's signature is missing or damaged.");
    if (signature->keyId != key->keyId)
        return QStringLiteral("The update is signed with another key.");
    const std::optional<QByteArray> message = signedMessage(filePath, signature->kind);
    if (!message)
        return QStringLiteral("The update could not be read.");
    if (!verifyDetached(signature->signature, *message, key->key))
        return QStringLiteral("The update does not match its signature.");
    if (!verifyDetached(signature->globalSignature,
                        signature->signature + signature->trustedComment, key->key))
        return QStringLiteral("The update's trusted comment does not match its signature.");
    return {};
}

} // namespace lyravo

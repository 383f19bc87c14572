/*
 * Reads minisign's text formats, the public-key line and the four-line signature file, into their
 * binary fields, and finds the version in a trusted comment. Only the form is judged here; no
 * signature is verified. Whatever deviates from the form gives nullopt instead of a partial
 * result.
 */
#include "updater/minisignformat.h"

#include <QByteArrayList>

namespace lyravo::minisign {
namespace {

constexpr QByteArrayView kUntrustedPrefix = "untrusted comment: ";
constexpr QByteArrayView kTrustedPrefix = "trusted comment: ";
constexpr QByteArrayView kVersionName = "version:";
// The decoded sizes are compared for equality, so the slices taken afterwards cannot come out
// short.
constexpr qsizetype kPublicKeyLineSize = kAlgorithmSize + kKeyIdSize + kPublicKeySize;
constexpr qsizetype kSignatureLineSize = kAlgorithmSize + kKeyIdSize + kSignatureSize;

// Strict base64: a decoding that drops or tolerates anything is not the text that was signed.
std::optional<QByteArray> decodeBase64(QByteArrayView text) {
    auto decoded =
        QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

QByteArray withoutCarriageReturn(QByteArray line) {
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

} // namespace

std::optional<PublicKey> parsePublicKey(QByteArrayView line) {
    const std::optional<QByteArray> bytes = decodeBase64(line.trimmed());
    if (!bytes || bytes->size() != kPublicKeyLineSize || !bytes->startsWith("Ed"))
        return std::nullopt;
    return PublicKey{bytes->mid(kAlgorithmSize, kKeyIdSize),
                     bytes->mid(kAlgorithmSize + kKeyIdSize)};
}

std::optional<Signature> parseSignature(QByteArrayView text) {
    QByteArrayList lines = text.toByteArray().split('\n');
    // A file that ends in a line break splits into five parts, the last one empty; without it
    // there are four.
    if (lines.size() < 4)
        return std::nullopt;
    for (QByteArray& line : lines)
        line = withoutCarriageReturn(line);
    // Anything after the fourth line may only be the final line break.
    for (qsizetype i = 4; i < lines.size(); ++i) {
        if (!lines[i].isEmpty())
            return std::nullopt;
    }
    if (!lines[0].startsWith(kUntrustedPrefix) || !lines[2].startsWith(kTrustedPrefix))
        return std::nullopt;
    const std::optional<QByteArray> line = decodeBase64(lines[1]);
    const std::optional<QByteArray> global = decodeBase64(lines[3]);
    if (!line || line->size() != kSignatureLineSize || !global || global->size() != kSignatureSize)
        return std::nullopt;
    Signature signature;
    signature.algorithm = line->first(kAlgorithmSize);
    // minisign marks a signature over the file itself with "Ed" and one over its hash with "ED",
    // so the case must be kept.
    if (signature.algorithm != "Ed" && signature.algorithm != "ED")
        return std::nullopt;
    signature.keyId = line->mid(kAlgorithmSize, kKeyIdSize);
    signature.signature = line->mid(kAlgorithmSize + kKeyIdSize);
    signature.trustedComment = lines[2].mid(kTrustedPrefix.size());
    signature.globalSignature = *global;
    return signature;
}

// From "timestamp:1", a tab and "version:2.10" it returns "2.10". No version field, an empty one
// or two of them, even equal, give nullopt.
std::optional<QString> versionField(QByteArrayView trustedComment) {
    std::optional<QByteArray> value;
    for (const QByteArray& field : trustedComment.toByteArray().split('\t')) {
        if (!field.startsWith(kVersionName))
            continue;
        if (value)
            return std::nullopt; // two claims: neither is the version
        value = field.mid(kVersionName.size());
    }
    if (!value || value->isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*value);
}

} // namespace lyravo::minisign

// The update signature's texts: a public-key line, a signature file, and the version field of
// a trusted comment. The whole input is read as each of them.

#include "tests/fuzz/fuzzsupport.h"
#include "updater/minisignformat.h"

namespace {

using namespace lyravo;

void checkPublicKey(const QByteArray& line) {
    const std::optional<minisign::PublicKey> key = minisign::parsePublicKey(line);
    if (!key)
        return;
    FUZZ_CHECK(key->keyId.size() == minisign::kKeyIdSize);
    FUZZ_CHECK(key->key.size() == minisign::kPublicKeySize);
    // The key written out again, as minisign writes it, reads back the same.
    const std::optional<minisign::PublicKey> again =
        minisign::parsePublicKey(QByteArray("Ed" + key->keyId + key->key).toBase64());
    FUZZ_CHECK(again && again->keyId == key->keyId && again->key == key->key);
}

// The parts written out again as minisign writes them (CR LF, which also keeps a trusted
// comment that ends in CR whole).
QByteArray written(const minisign::Signature& signature) {
    return "untrusted comment: again\r\n" +
           QByteArray(signature.algorithm + signature.keyId + signature.signature).toBase64() +
           "\r\ntrusted comment: " + signature.trustedComment + "\r\n" +
           signature.globalSignature.toBase64() + "\r\n";
}

void checkVersionField(const QByteArray& comment) {
    const std::optional<QString> version = minisign::versionField(comment);
    if (version) {
        FUZZ_CHECK(!version->isEmpty() && !version->contains(u'\t'));
        FUZZ_CHECK(comment.contains("version:"));
    }
    // Fields of other names around the comment change nothing.
    FUZZ_CHECK(minisign::versionField(QByteArray("timestamp:1\t" + comment + "\tfile:x")) ==
               version);
}

void checkSignature(const QByteArray& text) {
    const std::optional<minisign::Signature> signature = minisign::parseSignature(text);
    if (!signature)
        return;
    FUZZ_CHECK(signature->algorithm == "Ed" || signature->algorithm == "ED");
    FUZZ_CHECK(signature->keyId.size() == minisign::kKeyIdSize);
    FUZZ_CHECK(signature->signature.size() == minisign::kSignatureSize);
    FUZZ_CHECK(signature->globalSignature.size() == minisign::kSignatureSize);
    FUZZ_CHECK(!signature->trustedComment.contains('\n'));
    FUZZ_CHECK(text.contains(QByteArray("trusted comment: " + signature->trustedComment)));
    const std::optional<minisign::Signature> again = minisign::parseSignature(written(*signature));
    FUZZ_CHECK(again && again->algorithm == signature->algorithm &&
               again->keyId == signature->keyId && again->signature == signature->signature &&
               again->trustedComment == signature->trustedComment &&
               again->globalSignature == signature->globalSignature);
    checkVersionField(signature->trustedComment);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = fuzz::bytesOf(data, size);
    checkPublicKey(bytes);
    checkSignature(bytes);
    checkVersionField(bytes);
    return 0;
}

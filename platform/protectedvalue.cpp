#include "platform/protectedvalue.h"

#include "common/files.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <sodium.h>
#include <unistd.h>

namespace lyravo {
namespace {

QString keyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/lyravo";
}

QString keyPath() {
    return keyFolder() + u"/protect.key";
}

std::optional<QByteArray> readKey() {
    std::optional<QByteArray> key = readFile(keyPath());
    if (!key || key->size() != crypto_secretbox_KEYBYTES)
        return std::nullopt;
    return key;
}

// The user's key, made on first use. The folder is private to the user and the file is
// readable by the user alone. The key is written whole under a temporary name and then linked
// into place, so a program killed meanwhile never leaves a key cut short, and a key that
// another program put there first is kept.
std::optional<QByteArray> readOrCreateKey() {
    if (std::optional<QByteArray> key = readKey())
        return key;
    if (!QDir().mkpath(keyFolder()))
        return std::nullopt;
    QFile::setPermissions(keyFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QByteArray key(crypto_secretbox_KEYBYTES, Qt::Uninitialized);
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(key.data()));
    QTemporaryFile file(keyPath() + u".XXXXXX"); // readable by the user alone
    if (!file.open() || file.write(key) != key.size() || !file.flush())
        return std::nullopt;
    // A key file cut short is what a program killed while writing the key in place (as this
    // program once did) left behind: nothing was ever sealed with it.
    const std::optional<QByteArray> existing = readFile(keyPath());
    if (existing && existing->size() != crypto_secretbox_KEYBYTES)
        QFile::remove(keyPath());
    if (::link(QFile::encodeName(file.fileName()).constData(),
               QFile::encodeName(keyPath()).constData()) != 0)
        return readKey(); // another program made it meanwhile
    return key;
}

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const unsigned char* bytes(const QByteArray& data) {
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

bool isProtectedValue(const QString& stored) {
    return stored.startsWith(QStringView(kProtectedMark));
}

std::optional<QString> protectValue(const QString& plain) {
    if (!sodiumReady())
        return std::nullopt;
    const std::optional<QByteArray> key = readOrCreateKey();
    if (!key)
        return std::nullopt;
    const QByteArray message = plain.toUtf8();
    QByteArray sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    randombytes_buf(out, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES, bytes(message),
                          static_cast<unsigned long long>(message.size()), out, bytes(*key));
    return QStringView(kProtectedMark) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QString> unprotectValue(const QString& stored) {
    if (!isProtectedValue(stored) || !sodiumReady())
        return std::nullopt;
    const QByteArray sealed =
        QByteArray::fromBase64(stored.mid(QStringView(kProtectedMark).size()).toLatin1(),
                               QByteArray::AbortOnBase64DecodingErrors);
    constexpr qsizetype overhead = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < overhead)
        return std::nullopt;
    const std::optional<QByteArray> key = readKey();
    if (!key)
        return std::nullopt;
    QByteArray message(sealed.size() - overhead, Qt::Uninitialized);
    const unsigned char* nonce = bytes(sealed);
    if (crypto_secretbox_open_easy(
            reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
            static_cast<unsigned long long>(sealed.size()) - crypto_secretbox_NONCEBYTES, nonce,
            bytes(*key)) != 0)
        return std::nullopt;
    return QString::fromUtf8(message);
}

} // namespace lyravo

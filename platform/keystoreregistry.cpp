#include "platform/keystoreregistry.h"

#include <QStandardPaths>

namespace lyravo {

KeyStoreRegistry::KeyStoreRegistry(QString storeFile)
    : storeFile_(std::move(storeFile)) {}

QString KeyStoreRegistry::defaultStoreFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lyravo/registry.json");
}

bool KeyStoreRegistry::createKey(RootKey, const QString&) {
    return false;
}

bool KeyStoreRegistry::setStringValue(RootKey, const QString&, const QString&, const QString&) {
    return false;
}

bool KeyStoreRegistry::setBinaryValue(RootKey, const QString&, const QString&, const QByteArray&) {
    return false;
}

bool KeyStoreRegistry::registerSchemeHandler(const QString&, const QString&) {
    return false;
}

} // namespace lyravo

#pragma once

#include "platform/registry.h"

#include <QString>

namespace lyravo {

// The key store as one file of the user's (JSON, replaced atomically on each change); the
// scheme registration is the desktop's own (DesktopRegistration).
class KeyStoreRegistry final : public Registry {
public:
    explicit KeyStoreRegistry(QString storeFile = defaultStoreFile());

    // "lyravo/registry.json" in the user's config folder.
    static QString defaultStoreFile();

    bool createKey(RootKey root, const QString& subKey) override;
    bool setStringValue(RootKey root, const QString& subKey, const QString& name,
                        const QString& text) override;
    bool setBinaryValue(RootKey root, const QString& subKey, const QString& name,
                        const QByteArray& bytes) override;
    bool registerSchemeHandler(const QString& scheme, const QString& handlerProgram) override;

private:
    QString storeFile_;
};

} // namespace lyravo

#pragma once

#include "platform/registry.h"

#include <QString>

#include <memory>

namespace lyravo {

// The key store as one file of the user's (JSON, replaced atomically on each change); the
// scheme registration is the desktop's own (DesktopRegistration).
class KeyStoreRegistry final : public Registry {
public:
    explicit KeyStoreRegistry(QString storeFile = defaultStoreFile());
    ~KeyStoreRegistry() override;

    // "lyravo/registry.json" in the user's config folder.
    static QString defaultStoreFile();

    bool createKey(RootKey root, const QString& subKey) override;
    bool setStringValue(RootKey root, const QString& subKey, const QString& name,
                        const QString& text) override;
    bool setBinaryValue(RootKey root, const QString& subKey, const QString& name,
                        const QByteArray& bytes) override;
    bool registerSchemeHandler(const QString& scheme, const QString& handlerProgram) override;
    void beginChanges() override;
    bool commitChanges() override;

    struct Batch; // the store as loaded at beginChanges, and whether it changed since

private:
    QString storeFile_;
    std::unique_ptr<Batch> batch_;
};

} // namespace lyravo

#pragma once

#include "platform/registry.h"

#include <QString>

namespace lyravo {

// The key store as one file of the user's (JSON, replaced atomically on each change), and
// the desktop's scheme registration as the XDG desktop-entry and MIME-association files:
// a desktop entry in $XDG_DATA_HOME/applications whose MimeType is x-scheme-handler/<scheme>
// and whose Exec runs the handler with the link, and the default association in
// $XDG_CONFIG_HOME/mimeapps.list. Other content of mimeapps.list stays as it was.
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

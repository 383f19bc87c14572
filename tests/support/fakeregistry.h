/*
 * Turns registry writes into lines of text in one shared list, so that a test can compare content
 * and order together. No key or value is stored, and each operation reports success, so a value
 * can be set under a key that was never created.
 */
#pragma once

#include "platform/registry.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace lyravo::test {

// Records each operation as one line, e.g. "create ClassesRoot lyravo\shell",
// "string ClassesRoot lyravo [] = URL: lyravoProtocol", "binary ClassesRoot lyravo [EditFlags]
// = 02000000", "scheme lyravo -> /opt/Lyravo/lprotocol".
class FakeRegistry final : public Registry {
public:
    bool createKey(RootKey root, const QString& subKey) override {
        operations.append(u"create " + rootName(root) + u' ' + subKey);
        return true;
    }
    bool setStringValue(RootKey root, const QString& subKey, const QString& name,
                        const QString& text) override {
        // An empty name still prints its brackets, which keeps the line's shape the same with and
        // without a name.
        operations.append(u"string " + rootName(root) + u' ' + subKey + u" [" + name + u"] = " +
                          text);
        return true;
    }
    bool setBinaryValue(RootKey root, const QString& subKey, const QString& name,
                        const QByteArray& bytes) override {
        // Two lower-case hex digits per byte, without separators: the bytes 02 00 00 00 read
        // 02000000.
        operations.append(u"binary " + rootName(root) + u' ' + subKey + u" [" + name + u"] = " +
                          QString::fromLatin1(bytes.toHex()));
        return true;
    }
    bool registerSchemeHandler(const QString& scheme, const QString& handlerProgram) override {
        operations.append(u"scheme " + scheme + u" -> " + handlerProgram);
        return true;
    }

    static QString rootName(RootKey root) {
        // The enumerator's numeric value is the index into this list, so the names must stay in
        // the order of RootKey: 0 gives ClassesRoot, 6 gives DynData.
        static const QStringList names = {
            QStringLiteral("ClassesRoot"),     QStringLiteral("CurrentUser"),
            QStringLiteral("LocalMachine"),    QStringLiteral("Users"),
            QStringLiteral("PerformanceData"), QStringLiteral("CurrentConfig"),
            QStringLiteral("DynData")};
        return names.at(static_cast<int>(root));
    }

    QStringList operations;
};

} // namespace lyravo::test

#pragma once

#include <QByteArray>
#include <QString>

namespace lyravo {

// The predefined roots below which keys live.
enum class RootKey {
    ClassesRoot,
    CurrentUser,
    LocalMachine,
    Users,
    PerformanceData,
    CurrentConfig,
    DynData,
};

// The user's key store, and the desktop's own registration of URL schemes. A sub-key path
// separates its keys by "\"; the empty path is the root itself. Key and value names compare
// without regard to case and keep the spelling they were first written with.
class Registry {
public:
    virtual ~Registry() = default;
    // Creates the key and every missing key above it; an existing key stays as it is.
    virtual bool createKey(RootKey root, const QString& subKey) = 0;
    // Stores a value in an existing key; false, storing nothing, when the key does not exist.
    // The empty name is the key's default value.
    virtual bool setStringValue(RootKey root, const QString& subKey, const QString& name,
                                const QString& text) = 0;
    virtual bool setBinaryValue(RootKey root, const QString& subKey, const QString& name,
                                const QByteArray& bytes) = 0;
    // Changes made between these two calls reach the store together, in one write, when the
    // second is made; false when that write fails. Outside such a pair each change is written as
    // it is made.
    virtual void beginChanges() {}
    virtual bool commitChanges() { return true; }
    // Makes `handlerProgram` the desktop's handler of links of `scheme`: a click on one starts
    // the program with the link as its one argument.
    virtual bool registerSchemeHandler(const QString& scheme, const QString& handlerProgram) = 0;
};

} // namespace lyravo

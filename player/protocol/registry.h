#pragma once

#include "platform/registry.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace lyravo {

class Dialogs;
struct Platform;

// A full key path taken apart: "HKEY_CLASSES_ROOT\lyravo\shell" is the root ClassesRoot and
// the sub-key "lyravo\shell". No root means the path names no key we can write.
struct KeyPath {
    std::optional<RootKey> root;
    QString subKey;
};

// The root named exactly (case matters) by its system name, e.g. "HKEY_CURRENT_USER".
std::optional<RootKey> RootKeyFromName(QStringView name);

// Splits a full key path at its first "\". A path that does not start with "HKEY_" or that
// ends with "\" is reported in a message box ("Incorrect Format:") and gives no root; an
// unknown root name gives no root without a message.
KeyPath SplitKeyPath(Dialogs& dialogs, const QString& path);

// The writing routines take a full key path; a path without a root writes nothing. Failures
// are silent: the callers carry on whatever the key store answers.
void CreateKey(Platform& platform, const QString& path);
// On an existing key only. The empty value name is the key's default value.
void SetStringValue(Platform& platform, const QString& path, const QString& valueName,
                    const QString& text);
// Stores one byte per character: the character's code. A text with a character above
// U+00FF has no such bytes and stores nothing, rather than a value with a byte changed.
void SetBinaryValue(Platform& platform, const QString& path, const QString& valueName,
                    const QString& text);

// Registers the "lyravo:" scheme under HKEY_CLASSES_ROOT with lprotocol of the program
// folder as its open command, then makes lprotocol the desktop's handler of the scheme.
void RegisterProtocol(Platform& platform);

} // namespace lyravo

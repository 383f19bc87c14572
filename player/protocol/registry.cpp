/*
 * Writes the keys and values that make the desktop hand lyravo: links to the protocol handler
 * program. The writing routines each split a full path into a root and a sub-key and pass both to
 * the platform's key store; a path that gives no root ends the call with nothing written.
 * RegisterProtocol runs them between beginChanges and commitChanges, keys before the values set on
 * them, and names the scheme handler last.
 */
#include "player/protocol/registry.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/dialogs.h"
#include "platform/platform.h"

#include <QByteArray>

#include <array>
#include <utility>

namespace lyravo {
namespace {

constexpr QStringView kSchemeKey = u"HKEY_CLASSES_ROOT\\lyravo";
// Lies below kSchemeKey. RegisterProtocol builds the levels in between from kSchemeKey, so the two
// texts must change together.
constexpr QStringView kCommandKey = u"HKEY_CLASSES_ROOT\\lyravo\\shell\\open\\command";
// EditFlags 02 00 00 00; an explicit length, since the NULs are part of the value.
constexpr char16_t kEditFlags[] = {0x02, 0x00, 0x00, 0x00};

// The bytes of a text whose characters each fit in one byte; none when one does not.
std::optional<QByteArray> oneBytePerCharacter(const QString& text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text) {
        // One character out of range drops the whole text: U+00FF still becomes the byte FF,
        // U+0100 ends the conversion with no bytes at all.
        if (c.unicode() > 0xFF)
            return std::nullopt;
        bytes.append(static_cast<char>(c.unicode()));
    }
    return bytes;
}

} // namespace

std::optional<RootKey> RootKeyFromName(QStringView name) {
    static constexpr std::array<std::pair<QStringView, RootKey>, 7> roots{{
        {u"HKEY_CLASSES_ROOT", RootKey::ClassesRoot},
        {u"HKEY_CURRENT_USER", RootKey::CurrentUser},
        {u"HKEY_LOCAL_MACHINE", RootKey::LocalMachine},
        {u"HKEY_USERS", RootKey::Users},
        {u"HKEY_PERFORMANCE_DATA", RootKey::PerformanceData},
        {u"HKEY_CURRENT_CONFIG", RootKey::CurrentConfig},
        {u"HKEY_DYN_DATA", RootKey::DynData},
    }};
    for (const auto& [rootName, root] : roots) {
        if (name == rootName)
            return root;
    }
    return std::nullopt;
}

KeyPath SplitKeyPath(Dialogs& dialogs, const QString& path) {
    if (!path.startsWith(u"HKEY_") || path.endsWith(u'\\')) {
        // Asked during the start, before the player has a window to show it over.
        dialogs.messageBox(nullptr, u"Incorrect Format:\n\n" + path, MessageButtons::Ok,
                           MessageIcon::None, QString());
        return {};
    }
    // Only the first separator counts: "HKEY_USERS\a\b" gives the root Users and the sub-key
    // "a\b". Without a separator the whole path is the root name and the sub-key stays empty.
    const qsizetype separator = path.indexOf(u'\\');
    if (separator < 0)
        return {RootKeyFromName(path), QString()};
    return {RootKeyFromName(QStringView(path).left(separator)), path.mid(separator + 1)};
}

void CreateKey(Platform& platform, const QString& path) {
    const KeyPath key = SplitKeyPath(platform.dialogs, path);
    if (key.root)
        platform.registry.createKey(*key.root, key.subKey);
}

void SetStringValue(Platform& platform, const QString& path, const QString& valueName,
                    const QString& text) {
    const KeyPath key = SplitKeyPath(platform.dialogs, path);
    if (key.root)
        platform.registry.setStringValue(*key.root, key.subKey, valueName, text);
}

void SetBinaryValue(Platform& platform, const QString& path, const QString& valueName,
                    const QString& text) {
    const KeyPath key = SplitKeyPath(platform.dialogs, path);
    if (!key.root)
        return;
    if (const std::optional<QByteArray> bytes = oneBytePerCharacter(text))
        platform.registry.setBinaryValue(*key.root, key.subKey, valueName, *bytes);
}

void RegisterProtocol(Platform& platform) {
    const QString handler = inProgramFolder(programs::kProtocolHandler);
    // The quotes keep a handler path with spaces together as one program name; Windows puts the
    // link in place of %1.
    const QString command = u'"' + handler + u"\" %1";
    const QString scheme = kSchemeKey.toString();
    // One write of the key store for the seven changes of a first start.
    platform.registry.beginChanges();
    // Each level is created before the one below it, and all four before the values, which are
    // stored on existing keys only.
    CreateKey(platform, scheme);
    CreateKey(platform, scheme + u"\\shell");
    CreateKey(platform, scheme + u"\\shell\\open");
    CreateKey(platform, kCommandKey.toString());
    SetStringValue(platform, scheme, QString(), QStringLiteral("URL: lyravoProtocol"));
    // Windows recognises a URL scheme by the presence of this value, so it is written although it
    // carries no text.
    SetStringValue(platform, scheme, QStringLiteral("URL Protocol"), QString());
    SetBinaryValue(platform, scheme, QStringLiteral("EditFlags"),
                   QStringView(kEditFlags, std::size(kEditFlags)).toString());
    SetStringValue(platform, kCommandKey.toString(), QString(), command);
    platform.registry.commitChanges();
    platform.registry.registerSchemeHandler(QStringLiteral("lyravo"), handler);
}

} // namespace lyravo

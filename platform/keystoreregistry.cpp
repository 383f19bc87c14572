/*
 * Keeps a registry-like tree of keys and values in one JSON file. Each setter splits its sub-key
 * path into names and passes an edit function to change, which runs it on the open batch's store
 * or on one loaded for that call. Without a batch a changed store is written back immediately;
 * between beginChanges and commitChanges edits collect in memory and are written once. A file that
 * cannot be understood loads as an empty store marked unusable, and saveStore moves it away before
 * writing. Scheme handlers bypass the store and go to the desktop's own files.
 */
#include "platform/keystoreregistry.h"

#include "common/files.h"
#include "platform/desktopregistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace lyravo {
namespace {

Q_LOGGING_CATEGORY(lcRegistry, "lyravo.registry", QtWarningMsg)

// The store file: {"version": 1, "roots": {"HKEY_CLASSES_ROOT": <key>, …}} where a key is
// {"name": …, "values": [{"name": …, "type": "string"|"binary", "data": …}], "keys": [<key>…]}
// and binary data is lower-case hex. Arrays keep the first spelling of each name.
constexpr int kStoreVersion = 1;
// The position in this list is the root's index in Store, and editRoot casts a RootKey to the same
// index. Reordering one without the other would send edits to the wrong root.
constexpr std::array<QStringView, 7> kRootNames = {
    u"HKEY_CLASSES_ROOT",     u"HKEY_CURRENT_USER",   u"HKEY_LOCAL_MACHINE", u"HKEY_USERS",
    u"HKEY_PERFORMANCE_DATA", u"HKEY_CURRENT_CONFIG", u"HKEY_DYN_DATA"};

// Equality is exact, including the case of the name; setValue relies on it to tell a real change
// from a repeated write.
struct StoredValue {
    QString name;
    QString type; // "string" or "binary"
    QString data; // binary values as hex
    bool operator==(const StoredValue&) const = default;
};

// Children are held by value, so adding to a keys vector may move its elements and invalidate
// pointers to them.
struct StoredKey {
    QString name;
    std::vector<StoredValue> values;
    std::vector<StoredKey> keys;
};

using Store = std::array<StoredKey, kRootNames.size()>;

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isHex(const QString& text) {
    static constexpr QStringView kDigits = u"0123456789abcdefABCDEF";
    // Two digits make a byte, so "0aff" passes and "0af" does not. Empty text passes as well,
    // which lets an empty binary value be read back.
    return text.size() % 2 == 0 &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return kDigits.contains(c); });
}

// --- Reading and writing the file. Anything unexpected makes the whole file unusable, so
// that a rewrite never drops the parts we did not understand.

std::optional<StoredKey> keyFromJson(const QJsonValue& json);

std::optional<StoredValue> valueFromJson(const QJsonValue& json) {
    // An item that is not an object turns into an empty one here, and the missing name then
    // refuses it.
    const QJsonObject object = json.toObject();
    const QJsonValue name = object.value(u"name");
    const QJsonValue type = object.value(u"type");
    const QJsonValue data = object.value(u"data");
    if (!name.isString() || !data.isString())
        return std::nullopt;
    StoredValue value{name.toString(), type.toString(), data.toString()};
    if (value.type != u"string" && !(value.type == u"binary" && isHex(value.data)))
        return std::nullopt;
    return value;
}

bool keysFromJson(const QJsonValue& json, std::vector<StoredKey>& keys) {
    if (!json.isArray())
        return false;
    for (const QJsonValue& item : json.toArray()) {
        std::optional<StoredKey> key = keyFromJson(item);
        // An empty name is refused because keyNames accepts none in a path, so no caller could
        // reach such a key.
        if (!key || key->name.isEmpty())
            return false;
        keys.push_back(std::move(*key));
    }
    return true;
}

// Calls keysFromJson, which calls back here for each child, so one bad value at any depth makes
// every level above it fail. Both arrays must be present even when they are empty.
std::optional<StoredKey> keyFromJson(const QJsonValue& json) {
    const QJsonObject object = json.toObject();
    const QJsonValue values = object.value(u"values");
    if (!json.isObject() || !object.value(u"name").isString() || !values.isArray())
        return std::nullopt;
    StoredKey key{object.value(u"name").toString(), {}, {}};
    for (const QJsonValue& item : values.toArray()) {
        std::optional<StoredValue> value = valueFromJson(item);
        if (!value)
            return std::nullopt;
        key.values.push_back(std::move(*value));
    }
    if (!keysFromJson(object.value(u"keys"), key.keys))
        return std::nullopt;
    return key;
}

std::optional<Store> storeFromJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    const QJsonValue version = document.object().value(u"version");
    const QJsonValue roots = document.object().value(u"roots");
    // A failed parse leaves an empty document, so the reads above are harmless before this test. A
    // missing or non-integer version becomes -1 and is refused.
    if (error.error != QJsonParseError::NoError || version.toInt(-1) != kStoreVersion ||
        !roots.isObject())
        return std::nullopt;
    // Roots the file does not mention stay as empty keys, matching storeToJson, which leaves empty
    // roots out.
    Store store;
    const QJsonObject rootObjects = roots.toObject();
    for (auto it = rootObjects.begin(); it != rootObjects.end(); ++it) {
        const auto found = std::find(kRootNames.begin(), kRootNames.end(), it.key());
        std::optional<StoredKey> key = keyFromJson(it.value());
        if (found == kRootNames.end() || !key)
            return std::nullopt;
        store.at(static_cast<std::size_t>(found - kRootNames.begin())) = std::move(*key);
    }
    return store;
}

QJsonObject keyToJson(const StoredKey& key) {
    QJsonArray values;
    for (const StoredValue& value : key.values)
        values.append(QJsonObject{{QStringLiteral("name"), value.name},
                                  {QStringLiteral("type"), value.type},
                                  {QStringLiteral("data"), value.data}});
    QJsonArray keys;
    for (const StoredKey& child : key.keys)
        keys.append(keyToJson(child));
    return {{QStringLiteral("name"), key.name},
            {QStringLiteral("values"), values},
            {QStringLiteral("keys"), keys}};
}

QByteArray storeToJson(const Store& store) {
    QJsonObject roots;
    for (std::size_t i = 0; i < store.size(); ++i) {
        if (!store.at(i).values.empty() || !store.at(i).keys.empty())
            roots.insert(kRootNames.at(i), keyToJson(store.at(i)));
    }
    return QJsonDocument(QJsonObject{{QStringLiteral("version"), kStoreVersion},
                                     {QStringLiteral("roots"), roots}})
        .toJson(QJsonDocument::Indented);
}

// The store as the file holds it; `usable` is false when a file is there that we cannot
// read or understand.
struct LoadedStore {
    Store store;
    bool usable = true;
};

LoadedStore loadStore(const QString& file) {
    // No file yet is the normal first start: an empty store that is usable, so saving sets nothing
    // aside.
    if (!QFileInfo::exists(file))
        return {};
    const std::optional<QByteArray> bytes = readFile(file);
    std::optional<Store> store = bytes ? storeFromJson(*bytes) : std::nullopt;
    if (!store)
        return {Store(), false};
    return {std::move(*store), true};
}

// An unusable store is kept beside the new one (first free of "<file>.corrupt",
// "<file>.corrupt.1", …) rather than replaced, so its content can still be recovered.
bool setAside(const QString& file) {
    // After 100 taken names, or at the first rename that fails, the result is false and saveStore
    // writes nothing.
    for (int n = 0; n < 100; ++n) {
        const QString aside = file + u".corrupt" + (n == 0 ? QString() : u'.' + QString::number(n));
        if (QFileInfo::exists(aside))
            continue;
        if (!QFile::rename(file, aside))
            break;
        qCWarning(lcRegistry) << "unusable key store kept as" << aside;
        return true;
    }
    qCWarning(lcRegistry) << "unusable key store left in place, nothing written:" << file;
    return false;
}

// --- Editing the tree.

enum class Edit { Refused, Unchanged, Changed };

// The key names of a sub-key path; none when a name is empty ("a\\b", "\a", "a\").
std::optional<QStringList> keyNames(const QString& subKey) {
    // The empty path means the root itself. It is tested before the split, which would turn it
    // into one empty name and have it refused.
    if (subKey.isEmpty())
        return QStringList();
    const QStringList names = subKey.split(u'\\');
    if (names.contains(QString()))
        return std::nullopt;
    return names;
}

// The pointer leads into key.keys and holds only until that vector grows. Names match without
// regard to case.
StoredKey* child(StoredKey& key, const QString& name) {
    for (StoredKey& candidate : key.keys) {
        if (sameName(candidate.name, name))
            return &candidate;
    }
    return nullptr;
}

StoredKey* findKey(StoredKey& root, const QStringList& names) {
    StoredKey* key = &root;
    for (const QString& name : names) {
        key = child(*key, name);
        if (!key)
            return nullptr;
    }
    return key;
}

// For "A\B\C" with only A present, B and C are added and the result is Changed; with all three
// present it is Unchanged, so nothing gets written.
Edit createPath(StoredKey& root, const QStringList& names) {
    Edit edit = Edit::Unchanged;
    StoredKey* key = &root;
    for (const QString& name : names) {
        StoredKey* next = child(*key, name);
        if (!next) {
            key->keys.push_back(StoredKey{name, {}, {}});
            // Taken after the push, which may have moved the siblings. The parent stays put, as it
            // lives in a vector this step does not touch.
            next = &key->keys.back();
            edit = Edit::Changed;
        }
        key = next;
    }
    return edit;
}

Edit setValue(StoredKey& root, const QStringList& names, StoredValue value) {
    StoredKey* key = findKey(root, names);
    // Missing keys are not created here, so createKey has to come first; within a batch, an
    // earlier createKey in that batch is enough.
    if (!key)
        return Edit::Refused;
    for (StoredValue& existing : key->values) {
        if (!sameName(existing.name, value.name))
            continue;
        // Taking over the stored spelling leaves only type and data to compare: writing "PATH"
        // over a stored "Path" with the same text is Unchanged.
        value.name = existing.name;
        if (existing == value)
            return Edit::Unchanged;
        existing = std::move(value);
        return Edit::Changed;
    }
    key->values.push_back(std::move(value));
    return Edit::Changed;
}

// Writes a changed store back; an unreadable one is set aside first rather than lost.
bool saveStore(const QString& file, const LoadedStore& loaded) {
    // The old file must be out of the way before the write. If it cannot be moved, the save fails
    // and its content stays.
    if (!loaded.usable && !setAside(file))
        return false;
    QDir().mkpath(QFileInfo(file).path());
    return writeFileAtomically(file, storeToJson(loaded.store));
}

Edit editRoot(LoadedStore& loaded, RootKey root, const std::function<Edit(StoredKey&)>& edit) {
    // The edit works on the loaded store in place; at() throws for a root outside the list.
    return edit(loaded.store.at(static_cast<std::size_t>(root)));
}

} // namespace

// The store is loaded once, at beginChanges, and later edits see the earlier ones in it.
struct KeyStoreRegistry::Batch {
    LoadedStore loaded;
    bool changed = false;
};

namespace {

// Applies `edit` to the root's tree: to the batch's store while one is open, otherwise to the
// store loaded now, written back at once when it changed.
bool change(const QString& storeFile, KeyStoreRegistry::Batch* batch, RootKey root,
            const std::function<Edit(StoredKey&)>& edit) {
    if (batch) {
        const Edit result = editRoot(batch->loaded, root, edit);
        // Once true it stays true: a later edit that is Unchanged or Refused does not cancel the
        // need to write.
        batch->changed = batch->changed || result == Edit::Changed;
        // In a batch, true means the edit was accepted in memory; whether it reaches the disk is
        // known only from commitChanges.
        return result != Edit::Refused;
    }
    LoadedStore loaded = loadStore(storeFile);
    const Edit result = editRoot(loaded, root, edit);
    // An edit that changes nothing succeeds without a write, and a refused one fails without a
    // write. Either way an unusable file is not moved.
    if (result != Edit::Changed)
        return result == Edit::Unchanged;
    return saveStore(storeFile, loaded);
}

} // namespace

KeyStoreRegistry::KeyStoreRegistry(QString storeFile)
    : storeFile_(std::move(storeFile)) {}

// Defined here, where Batch is a complete type, as the owning pointer needs in order to delete it.
// A batch still open is dropped unwritten.
KeyStoreRegistry::~KeyStoreRegistry() = default;

void KeyStoreRegistry::beginChanges() {
    // Batches do not nest: a second call keeps the open batch and its edits, and a single
    // commitChanges ends it.
    if (!batch_)
        batch_ = std::make_unique<Batch>(Batch{loadStore(storeFile_)});
}

bool KeyStoreRegistry::commitChanges() {
    // The batch is closed before saving, so even when the save fails its edits are gone and later
    // setters work on the file again.
    const std::unique_ptr<Batch> batch = std::exchange(batch_, nullptr);
    if (!batch || !batch->changed)
        return true;
    return saveStore(storeFile_, batch->loaded);
}

QString KeyStoreRegistry::defaultStoreFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/lyravo/registry.json");
}

bool KeyStoreRegistry::createKey(RootKey root, const QString& subKey) {
    const std::optional<QStringList> names = keyNames(subKey);
    if (!names)
        return false;
    return change(storeFile_, batch_.get(), root,
                  [&](StoredKey& top) { return createPath(top, *names); });
}

bool KeyStoreRegistry::setStringValue(RootKey root, const QString& subKey, const QString& name,
                                      const QString& text) {
    const std::optional<QStringList> names = keyNames(subKey);
    if (!names)
        return false;
    // Capturing by reference is fine because change runs the edit before it returns.
    return change(storeFile_, batch_.get(), root, [&](StoredKey& top) {
        return setValue(top, *names, {name, QStringLiteral("string"), text});
    });
}

bool KeyStoreRegistry::setBinaryValue(RootKey root, const QString& subKey, const QString& name,
                                      const QByteArray& bytes) {
    const std::optional<QStringList> names = keyNames(subKey);
    if (!names)
        return false;
    // toHex gives lower-case digits, so the bytes 0A FF are stored as "0aff". Values are compared
    // as text, so the same bytes in upper case in the file count as a change.
    const QString hex = QString::fromLatin1(bytes.toHex());
    return change(storeFile_, batch_.get(), root, [&](StoredKey& top) {
        return setValue(top, *names, {name, QStringLiteral("binary"), hex});
    });
}

bool KeyStoreRegistry::registerSchemeHandler(const QString& scheme, const QString& handlerProgram) {
    // Takes effect at once, even while a batch is open, and commitChanges has no part in it.
    return DesktopRegistration().registerSchemeHandler(scheme, handlerProgram);
}

} // namespace lyravo

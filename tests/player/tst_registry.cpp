/*
 * Tests the registry routines from path to stored value: a root name is turned into a RootKey, a
 * path is split into root and sub key, and the write routines use both to set values, with
 * RegisterProtocol building the lyravo URL scheme on top of them. Most tests use
 * test::FakePlatform, whose registry records each operation as a line of text and whose dialogs
 * record the messages shown. The last test replaces the recording registry with the real key store
 * and reads back the file it wrote.
 */
#include "common/files.h"
#include "platform/keystoreregistry.h"
#include "player/protocol/registry.h"
#include "tests/support/testenvironment.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Lets a missing root be compared as a plain int in the data tables. It must stay outside the
// values of RootKey, or a missing root would look like a real one.
constexpr int kNoRoot = -1;

int rootNumber(std::optional<RootKey> root) {
    return root ? static_cast<int>(*root) : kNoRoot;
}

QStringList messageTexts(const test::FakeDialogs& dialogs) {
    QStringList texts;
    for (const test::MessageShown& shown : dialogs.messages)
        texts.append(shown.text);
    return texts;
}

// Points the program folder at `folder` while the guard lives.
auto programFolderAt(const QString& folder) {
    // The result must be kept in a variable: the guard restores LYRAVO_HOME when it is destroyed,
    // so ignoring it would undo the change at once.
    const QByteArray saved = qgetenv("LYRAVO_HOME");
    qputenv("LYRAVO_HOME", folder.toUtf8());
    return qScopeGuard([saved] {
        // A null array means the variable was not set at all. It is then removed again, because
        // setting it to an empty text would leave a different environment behind.
        if (saved.isNull())
            qunsetenv("LYRAVO_HOME");
        else
            qputenv("LYRAVO_HOME", saved);
    });
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rootKeyFromName_data();
    void rootKeyFromName();
    void splitKeyPath_data();
    void splitKeyPath();
    void routinesWriteNothingWithoutARoot_data();
    void routinesWriteNothingWithoutARoot();
    void routinesWriteTheSubKey();
    void binaryValueHasOneBytePerCharacter_data();
    void binaryValueHasOneBytePerCharacter();
    void registerProtocolOperations();
    void registerProtocolOnTheKeyStore();
};

// Only the exact full names count. Other case, short forms and a trailing blank give no root, so
// callers have to pass the name exactly as spelled here.
void TestRegistry::rootKeyFromName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("root");

    QTest::newRow("classes root") << u"HKEY_CLASSES_ROOT"_s << int(RootKey::ClassesRoot);
    QTest::newRow("current user") << u"HKEY_CURRENT_USER"_s << int(RootKey::CurrentUser);
    QTest::newRow("local machine") << u"HKEY_LOCAL_MACHINE"_s << int(RootKey::LocalMachine);
    QTest::newRow("users") << u"HKEY_USERS"_s << int(RootKey::Users);
    QTest::newRow("performance data")
        << u"HKEY_PERFORMANCE_DATA"_s << int(RootKey::PerformanceData);
    QTest::newRow("current config") << u"HKEY_CURRENT_CONFIG"_s << int(RootKey::CurrentConfig);
    QTest::newRow("dyn data") << u"HKEY_DYN_DATA"_s << int(RootKey::DynData);
    QTest::newRow("lower case") << u"hkey_classes_root"_s << kNoRoot;
    QTest::newRow("mixed case") << u"HKEY_Current_User"_s << kNoRoot;
    QTest::newRow("unknown") << u"HKEY_NOWHERE"_s << kNoRoot;
    QTest::newRow("short form") << u"HKCU"_s << kNoRoot;
    QTest::newRow("trailing blank") << u"HKEY_USERS "_s << kNoRoot;
    QTest::newRow("empty") << QString() << kNoRoot;
}

void TestRegistry::rootKeyFromName() {
    QFETCH(QString, name);
    QTEST(rootNumber(RootKeyFromName(name)), "root");
}

void TestRegistry::splitKeyPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("subKey");
    QTest::addColumn<QString>("message"); // empty: none shown

    // A root without a sub key is valid and gives an empty sub key without any message.
    QTest::newRow("root only") << u"HKEY_CURRENT_USER"_s << int(RootKey::CurrentUser) << QString()
                               << QString();
    // The cut is at the first backslash; all later ones belong to the sub key.
    QTest::newRow("root and keys")
        << u"HKEY_LOCAL_MACHINE\\SOFTWARE\\Lyravo\\Player"_s << int(RootKey::LocalMachine)
        << u"SOFTWARE\\Lyravo\\Player"_s << QString();
    QTest::newRow("blanks in keys")
        << u"HKEY_USERS\\a b\\c d"_s << int(RootKey::Users) << u"a b\\c d"_s << QString();
    // The path is well formed because it starts with HKEY_, so no message appears. The root is
    // missing, but the sub key is still returned.
    QTest::newRow("root name in other case")
        << u"HKEY_current_user\\x"_s << kNoRoot << u"x"_s << QString();
    QTest::newRow("unknown root") << u"HKEY_NOWHERE\\x"_s << kNoRoot << u"x"_s << QString();
    // Without the HKEY_ beginning the path is malformed: both parts stay empty and the message
    // repeats the path as it was given.
    QTest::newRow("no root") << u"SOFTWARE\\x"_s << kNoRoot << QString()
                             << u"Incorrect Format:\n\nSOFTWARE\\x"_s;
    QTest::newRow("prefix in lower case")
        << u"hkey_users\\x"_s << kNoRoot << QString() << u"Incorrect Format:\n\nhkey_users\\x"_s;
    // A backslash at the end makes even a known root malformed, so the root is not returned
    // either.
    QTest::newRow("trailing backslash")
        << u"HKEY_CURRENT_USER\\Software\\"_s << kNoRoot << QString()
        << u"Incorrect Format:\n\nHKEY_CURRENT_USER\\Software\\"_s;
    QTest::newRow("root and backslash")
        << u"HKEY_USERS\\"_s << kNoRoot << QString() << u"Incorrect Format:\n\nHKEY_USERS\\"_s;
    QTest::newRow("empty") << QString() << kNoRoot << QString() << u"Incorrect Format:\n\n"_s;
}

void TestRegistry::splitKeyPath() {
    QFETCH(QString, path);
    QFETCH(QString, message);
    test::FakeDialogs dialogs;
    const KeyPath split = SplitKeyPath(dialogs, path);
    QTEST(rootNumber(split.root), "root");
    QTEST(split.subKey, "subKey");
    // Comparing the whole list also fails when a message is shown twice or when one appears for a
    // valid path.
    QCOMPARE(messageTexts(dialogs), message.isEmpty() ? QStringList() : QStringList{message});
    if (!message.isEmpty()) {
        QCOMPARE(dialogs.messages.first().buttons, MessageButtons::Ok);
        QCOMPARE(dialogs.messages.first().icon, MessageIcon::None);
    }
}

void TestRegistry::routinesWriteNothingWithoutARoot_data() {
    QTest::addColumn<QString>("path");
    // Unknown roots are passed over silently, while a malformed path is reported by each of the
    // three routines, which gives 3.
    QTest::addColumn<int>("messages"); // one per routine when the path is malformed

    QTest::newRow("unknown root") << u"HKEY_NOWHERE\\lyravo"_s << 0;
    QTest::newRow("root name in other case") << u"HKEY_classes_root\\lyravo"_s << 0;
    QTest::newRow("no root") << u"lyravo\\shell"_s << 3;
    QTest::newRow("trailing backslash") << u"HKEY_CLASSES_ROOT\\lyravo\\"_s << 3;
}

void TestRegistry::routinesWriteNothingWithoutARoot() {
    QFETCH(QString, path);
    test::FakePlatform platform;
    CreateKey(platform.services(), path);
    SetStringValue(platform.services(), path, u"name"_s, u"text"_s);
    SetBinaryValue(platform.services(), path, u"name"_s, u"text"_s);
    // This must hold for every row: without a root nothing may reach the registry, whether or not
    // a message was shown.
    QCOMPARE(platform.registry.operations, QStringList());
    QTEST(int(platform.dialogs.messages.size()), "messages");
}

void TestRegistry::routinesWriteTheSubKey() {
    test::FakePlatform platform;
    CreateKey(platform.services(), u"HKEY_CURRENT_USER\\Software\\Lyravo"_s);
    // A root alone is accepted. Its sub key is empty, which leaves the blank at the end of the
    // recorded line.
    CreateKey(platform.services(), u"HKEY_CURRENT_CONFIG"_s);
    // An empty name addresses the default value of the key, recorded as [].
    SetStringValue(platform.services(), u"HKEY_CURRENT_USER\\Software\\Lyravo"_s, QString(),
                   u"default"_s);
    SetStringValue(platform.services(), u"HKEY_USERS"_s, u"Name"_s, u"a\\b"_s);
    SetBinaryValue(platform.services(), u"HKEY_LOCAL_MACHINE\\x"_s, u"Flags"_s, u"AB"_s);
    // Backslashes in the data are kept as they are, and the binary text AB is recorded in hex as
    // 4142.
    QCOMPARE(platform.registry.operations,
             (QStringList{
                 u"create CurrentUser Software\\Lyravo"_s,
                 u"create CurrentConfig "_s,
                 u"string CurrentUser Software\\Lyravo [] = default"_s,
                 u"string Users  [Name] = a\\b"_s,
                 u"binary LocalMachine x [Flags] = 4142"_s,
             }));
    QVERIFY(platform.dialogs.messages.isEmpty());
}

void TestRegistry::binaryValueHasOneBytePerCharacter_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("operations");

    const QString op = u"binary ClassesRoot k [v] = "_s;
    QTest::newRow("ASCII") << u"Az"_s << QStringList{op + u"417a"_s};
    // The explicit length of 4 is needed because a view made from the literal alone would end at
    // the first NUL. The bytes are 02 00 00 00.
    QTest::newRow("NULs kept") << QStringView(u"\u0002\u0000\u0000\u0000", 4).toString()
                               << QStringList{op + u"02000000"_s};
    QTest::newRow("Latin-1 range") << u"\u00e9\u00ff\u0080"_s << QStringList{op + u"e9ff80"_s};
    // An empty text is still a valid value: the operation is made, with no bytes after the equals
    // sign.
    QTest::newRow("empty") << QString() << QStringList{op};
    // Such a character has no one-byte form; a changed byte would be a wrong value.
    QTest::newRow("above U+00FF") << u"a\u20acb"_s << QStringList();
    // In UTF-16 this character is a surrogate pair, and both halves lie above U+00FF, so the whole
    // value is left unwritten.
    QTest::newRow("outside the BMP") << u"\U0001F600"_s << QStringList();
}

void TestRegistry::binaryValueHasOneBytePerCharacter() {
    QFETCH(QString, text);
    test::FakePlatform platform;
    SetBinaryValue(platform.services(), u"HKEY_CLASSES_ROOT\\k"_s, u"v"_s, text);
    QTEST(platform.registry.operations, "operations");
}

void TestRegistry::registerProtocolOperations() {
    // The folder name contains blanks on purpose, so the expected command shows that the program
    // path has to be quoted. The folder need not exist, since the fakes only record.
    const auto restore = programFolderAt(u"/opt/My Lyravo Player"_s);
    test::FakePlatform platform;
    RegisterProtocol(platform.services());
    // Keys are created from the outside in, then values are set, and the scheme is linked to the
    // program last. Windows recognises a URL scheme by the presence of the "URL Protocol" value,
    // so it is written although it is empty.
    QCOMPARE(platform.registry.operations,
             (QStringList{
                 u"create ClassesRoot lyravo"_s,
                 u"create ClassesRoot lyravo\\shell"_s,
                 u"create ClassesRoot lyravo\\shell\\open"_s,
                 u"create ClassesRoot lyravo\\shell\\open\\command"_s,
                 u"string ClassesRoot lyravo [] = URL: lyravoProtocol"_s,
                 u"string ClassesRoot lyravo [URL Protocol] = "_s,
                 u"binary ClassesRoot lyravo [EditFlags] = 02000000"_s,
                 u"string ClassesRoot lyravo\\shell\\open\\command [] = "
                 u"\"/opt/My Lyravo Player/lprotocol\" %1"_s,
                 u"scheme lyravo -> /opt/My Lyravo Player/lprotocol"_s,
             }));
    QVERIFY(platform.dialogs.messages.isEmpty());
}

// Against the real key store, the keys must exist before their values can be set.
void TestRegistry::registerProtocolOnTheKeyStore() {
    test::TestProgramFolder folder;
    test::FakePlatform fakes;
    KeyStoreRegistry store;
    Platform platform = fakes.services();
    // Takes over the fake services and puts the key store in the registry's place. The members are
    // filled by position, so this list must follow their order in Platform.
    Platform withStore{platform.http,       platform.sound,
                       platform.dialogs,    platform.shell,
                       platform.processes,  platform.createBrowser,
                       platform.downloads,  platform.archive,
                       platform.mailbox,    store,
                       platform.screenSaver};
    RegisterProtocol(withStore);

    // A missing or unreadable file ends up as an empty object here, so the comparisons below fail
    // instead of the test crashing.
    const QJsonObject classesRoot =
        QJsonDocument::fromJson(
            readFile(KeyStoreRegistry::defaultStoreFile()).value_or(QByteArray()))
            .object()[u"roots"][u"HKEY_CLASSES_ROOT"]
            .toObject();
    // Reads the first key under the root, so the store must hold no other class before it when the
    // test starts.
    const QJsonObject lyravo = classesRoot[u"keys"][0].toObject();
    QCOMPARE(lyravo[u"name"].toString(), u"lyravo"_s);
    // The array is compared in order, so the values must be stored in the order in which they were
    // set. Binary data is kept as hex text.
    QCOMPARE(
        lyravo[u"values"].toArray(),
        (QJsonArray{
            QJsonObject{{u"name"_s, u""_s},
                        {u"type"_s, u"string"_s},
                        {u"data"_s, u"URL: lyravoProtocol"_s}},
            QJsonObject{
                {u"name"_s, u"URL Protocol"_s}, {u"type"_s, u"string"_s}, {u"data"_s, u""_s}},
            QJsonObject{
                {u"name"_s, u"EditFlags"_s}, {u"type"_s, u"binary"_s}, {u"data"_s, u"02000000"_s}},
        }));
    // Follows the first sub key on each level. An absent level yields an empty object, which the
    // name check then reports.
    const QJsonObject command =
        lyravo[u"keys"][0][u"keys"][0][u"keys"][0].toObject(); // shell\open\command
    QCOMPARE(command[u"name"].toString(), u"command"_s);
    // The program path comes from the temporary program folder, and the quotes around it are part
    // of the stored value.
    QCOMPARE(command[u"values"][0][u"data"].toString(),
             u'"' + folder.path() + u"/lprotocol\" %1"_s);
    // Registering the scheme also has to leave a desktop entry in the user's data folder, where
    // Linux desktops look up handlers for links.
    const QString desktopEntry =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
        u"/applications/lyravo-lprotocol.desktop"_s;
    QVERIFY(QFile::exists(desktopEntry));
}

// No windows are involved, so a QCoreApplication is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"

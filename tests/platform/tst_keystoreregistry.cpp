/*
 * Runs a file-backed key store, laid out like the Windows registry, and its registration of a link
 * scheme with the desktop, and judges both by the bytes and inode numbers left on disk. A test
 * sets up a TestProgramFolder first and makes its KeyStoreRegistry after that, because the store,
 * the desktop entry and mimeapps.list are found through the standard paths. Helpers flatten the
 * stored JSON into lines that compare as a list, and an unchanged inode shows that a file was not
 * replaced. Two tests go further and let gio and xdg-mime read the result.
 */
#include "common/files.h"
#include "platform/keystoreregistry.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Asked again at each call and not kept in a constant, since the answer depends on the environment
// at that moment.
QString configHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString desktopEntryFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           u"/applications/lyravo-lprotocol.desktop"_s;
}

QString mimeAppsFile() {
    return configHome() + u"/mimeapps.list"_s;
}

// A file that cannot be read and an empty file both come back as empty bytes, so a test that cares
// about the difference must also ask QFileInfo::exists.
QByteArray contentOf(const QString& path) {
    return readFile(path).value_or(QByteArray());
}

// A replaced file is a new file: the atomic write renames a fresh one over it.
ino_t inodeOf(const QString& path) {
    // Zero stands for "no such file", which lets a missing file be compared like any other state.
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// Walks the tree depth first: a key's own values, then each child's line followed at once by
// everything below that child. The key passed in gets no line of its own, so a root shows up only
// as the start of other lines.
void addKeyLines(const QJsonObject& key, const QString& path, QStringList& lines) {
    for (const QJsonValue& value : key[u"values"].toArray()) {
        // The brackets stay even when the name is empty, so a key's unnamed value reads as
        // "HKEY_CLASSES_ROOT\lyravo [] string ...".
        lines.append(path + u" ["_s + value[u"name"].toString() + u"] "_s +
                     value[u"type"].toString() + u' ' + value[u"data"].toString());
    }
    for (const QJsonValue& child : key[u"keys"].toArray()) {
        const QString childPath = path + u'\\' + child[u"name"].toString();
        lines.append(childPath);
        addKeyLines(child.toObject(), childPath, lines);
    }
}

// The store file read back as lines: "ROOT\key\path" for each key and
// "ROOT\key [value name] type data" for each value, in the order of the file.
QStringList storeLines(const QString& file = KeyStoreRegistry::defaultStoreFile()) {
    const QJsonDocument document = QJsonDocument::fromJson(contentOf(file));
    // Text that does not parse, or is not an object, gives an undefined version and so 0. The
    // marker line keeps such a file apart from a valid store without keys, which gives an empty
    // list.
    if (document[u"version"].toInt() != 1)
        return {u"not a store"_s};
    QStringList lines;
    const QJsonObject roots = document[u"roots"].toObject();
    // QJsonObject keeps its names sorted, so roots appear by name whatever the order they were
    // filled in; keys and values sit in arrays and keep the stored order.
    for (auto it = roots.begin(); it != roots.end(); ++it)
        addKeyLines(it.value().toObject(), it.key(), lines);
    return lines;
}

// The tests compare the whole file with this text, so the order of the lines and the final line
// break count as much as the Exec value does.
QByteArray desktopEntryWithExec(const QByteArray& exec) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Lyravo Player\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           "MimeType=x-scheme-handler/lyravo;\n"
           "Exec=" +
           exec + '\n';
}

} // namespace

class TestKeyStoreRegistry : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in the order declared and calls a slot once per row of the slot
    // with the same name plus "_data". No test builds on another: each makes its own folder and
    // registry.
    void storeRoundTrip();
    void keysAndValueNamesIgnoreCase();
    void setOnAMissingKeyFails_data();
    void setOnAMissingKeyFails();
    void malformedKeyPathsAreRefused_data();
    void malformedKeyPathsAreRefused();
    void binaryValuesKeepEveryByte();
    void unusableStoreIsSetAside_data();
    void unusableStoreIsSetAside();
    void earlierSetAsideStoreIsKept();
    void desktopEntry_data();
    void desktopEntry();
    void desktopOpensLinksWithTheHandler();
    void mimeAppsEdit_data();
    void mimeAppsEdit();
    void unchangedFilesAreNotRewritten();
    void batchIsWrittenOnceAtCommit();
    void badSchemeOrHandlerIsRefused_data();
    void badSchemeOrHandlerIsRefused();
    void xdgMimeFindsTheHandler();
};

// Checks the file format and that a second registry can carry on from what the first one left on
// disk.
void TestKeyStoreRegistry::storeRoundTrip() {
    test::TestProgramFolder folder;
    QCOMPARE(KeyStoreRegistry::defaultStoreFile(), configHome() + u"/lyravo/registry.json"_s);
    {
        // The block ends this registry's life before the next one is made, so the next can know
        // the keys only from the file.
        KeyStoreRegistry registry;
        // One call makes the missing parents too: "lyravo", "lyravo\shell" and "lyravo\shell\open"
        // all come out of it.
        QVERIFY(registry.createKey(RootKey::ClassesRoot, u"lyravo\\shell\\open"_s));
        QVERIFY(registry.setStringValue(RootKey::ClassesRoot, u"lyravo"_s, QString(),
                                        u"URL: lyravoProtocol"_s));
        // Empty text is still a value: the name must be stored with empty data, not dropped.
        QVERIFY(registry.setStringValue(RootKey::ClassesRoot, u"lyravo"_s, u"URL Protocol"_s,
                                        QString()));
    }
    KeyStoreRegistry reloaded;
    QVERIFY(reloaded.createKey(RootKey::ClassesRoot, u"lyravo\\shell\\open\\command"_s));
    QVERIFY(reloaded.setStringValue(RootKey::ClassesRoot, u"lyravo\\shell\\open\\command"_s,
                                    QString(), u"\"/opt/a b/lprotocol\" %1"_s));
    QVERIFY(reloaded.createKey(RootKey::CurrentUser, u"lyravo"_s));
    // An empty subkey means the root itself, which takes values without a createKey call. The text
    // leaves ASCII to check that it survives the trip through the file.
    QVERIFY2(reloaded.setStringValue(RootKey::LocalMachine, QString(), u"top"_s, u"é €"_s),
             "a root is always there");
    // "command" was added by the second registry under keys loaded from the first one's file, so
    // one unbroken chain shows that loading kept the tree. HKEY_CURRENT_USER comes before
    // HKEY_LOCAL_MACHINE because roots are read by name.
    QCOMPARE(storeLines(), (QStringList{
                               u"HKEY_CLASSES_ROOT\\lyravo"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo [] string URL: lyravoProtocol"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo [URL Protocol] string "_s,
                               u"HKEY_CLASSES_ROOT\\lyravo\\shell"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo\\shell\\open"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo\\shell\\open\\command"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo\\shell\\open\\command [] string "
                               u"\"/opt/a b/lprotocol\" %1"_s,
                               u"HKEY_CURRENT_USER\\lyravo"_s,
                               u"HKEY_LOCAL_MACHINE [top] string é €"_s,
                           }));

    // Any store file, its folder made when missing.
    KeyStoreRegistry elsewhere(folder.file(u"new/folder/keys.json"_s));
    // Neither "new" nor "new/folder" exists yet; the first write has to make both.
    QVERIFY(elsewhere.createKey(RootKey::Users, u"x"_s));
    QCOMPARE(storeLines(folder.file(u"new/folder/keys.json"_s)), QStringList{u"HKEY_USERS\\x"_s});
}

// Lookup ignores case, but the spelling used first is the one that stays in the file, for keys and
// for value names alike.
void TestKeyStoreRegistry::keysAndValueNamesIgnoreCase() {
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    QVERIFY(registry.createKey(RootKey::CurrentUser, u"Software\\Lyravo"_s));
    // The first two names match existing keys in other capitals, so only "Player" is new; a second
    // "SOFTWARE" branch would show up in the lines below.
    QVERIFY(registry.createKey(RootKey::CurrentUser, u"SOFTWARE\\LYRAVO\\Player"_s));
    QVERIFY(
        registry.setStringValue(RootKey::CurrentUser, u"software\\lyravo"_s, u"Name"_s, u"one"_s));
    // "NAME" finds "Name" and replaces its data, so one value is left, under the old spelling and
    // with the data "two".
    QVERIFY(
        registry.setStringValue(RootKey::CurrentUser, u"SOFTWARE\\Lyravo"_s, u"NAME"_s, u"two"_s));
    QVERIFY(registry.setStringValue(RootKey::CurrentUser, u"Software\\Lyravo\\player"_s, u"Size"_s,
                                    u"1"_s));
    // Replacing a value may change its type as well: the string "1" becomes the single byte 07,
    // and no string value is left beside it.
    QVERIFY(registry.setBinaryValue(RootKey::CurrentUser, u"Software\\Lyravo\\PLAYER"_s, u"size"_s,
                                    "\x07"));
    QVERIFY2(!registry.setStringValue(RootKey::LocalMachine, u"Software\\Lyravo"_s, u"a"_s, u"b"_s),
             "each root has keys of its own");
    QCOMPARE(storeLines(), (QStringList{
                               u"HKEY_CURRENT_USER\\Software"_s,
                               u"HKEY_CURRENT_USER\\Software\\Lyravo"_s,
                               u"HKEY_CURRENT_USER\\Software\\Lyravo [Name] string two"_s,
                               u"HKEY_CURRENT_USER\\Software\\Lyravo\\Player"_s,
                               u"HKEY_CURRENT_USER\\Software\\Lyravo\\Player [Size] binary 07"_s,
                           }));
}

// Setting a value never makes the key it belongs to; the rows give ways in which a key can be
// nearly there and still be missing.
void TestKeyStoreRegistry::setOnAMissingKeyFails_data() {
    QTest::addColumn<QStringList>("existing"); // keys of HKEY_CLASSES_ROOT made first
    QTest::addColumn<int>("root");
    QTest::addColumn<QString>("subKey");

    // Roots travel through the table as int, and the test casts them back to RootKey.
    const int classes = int(RootKey::ClassesRoot);
    QTest::newRow("no store yet") << QStringList() << classes << u"lyravo"_s;
    QTest::newRow("parent only") << QStringList{u"lyravo"_s} << classes << u"lyravo\\shell"_s;
    // Creating "lyravo\shell" also made "lyravo", yet that gives no right to write below an
    // unknown child of it.
    QTest::newRow("sibling") << QStringList{u"lyravo\\shell"_s} << classes << u"lyravo\\open"_s;
    QTest::newRow("other root") << QStringList{u"lyravo"_s} << int(RootKey::CurrentUser)
                                << u"lyravo"_s;
    // The key "lyravo" exists here, so a lookup that dropped the trailing backslash would wrongly
    // succeed.
    QTest::newRow("malformed path") << QStringList{u"lyravo"_s} << classes << u"lyravo\\"_s;
}

void TestKeyStoreRegistry::setOnAMissingKeyFails() {
    QFETCH(QStringList, existing);
    QFETCH(int, root);
    QFETCH(QString, subKey);
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    for (const QString& key : existing)
        QVERIFY(registry.createKey(RootKey::ClassesRoot, key));
    const QString store = KeyStoreRegistry::defaultStoreFile();
    // Taken after the setup writes. In the row without a store the content is empty and the inode
    // 0, and both must stay that way.
    const QByteArray before = contentOf(store);
    const ino_t inode = inodeOf(store);

    QVERIFY(!registry.setStringValue(RootKey(root), subKey, u"v"_s, u"text"_s));
    QVERIFY(!registry.setBinaryValue(RootKey(root), subKey, u"v"_s, "\x01"));
    // Content alone would miss a rewrite with the same bytes, so the inode is compared as well: a
    // refused call must not touch the file at all.
    QCOMPARE(contentOf(store), before);
    QCOMPARE(inodeOf(store), inode);
    QCOMPARE(QFileInfo::exists(store), !existing.isEmpty());
}

// Each path, split at its backslashes, has an empty piece: "a\\b" gives "a", "" and "b". An empty
// path is not among the rows, since it names the root.
void TestKeyStoreRegistry::malformedKeyPathsAreRefused_data() {
    QTest::addColumn<QString>("subKey");
    QTest::newRow("empty key name inside") << u"a\\\\b"_s;
    QTest::newRow("leading backslash") << u"\\a"_s;
    QTest::newRow("trailing backslash") << u"a\\"_s;
    QTest::newRow("backslash only") << u"\\"_s;
}

void TestKeyStoreRegistry::malformedKeyPathsAreRefused() {
    QFETCH(QString, subKey);
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    QVERIFY(!registry.createKey(RootKey::CurrentUser, subKey));
    // Not even the well-formed start of a path may be kept: "a\\b" must not leave a key "a"
    // behind.
    QVERIFY(!QFileInfo::exists(KeyStoreRegistry::defaultStoreFile()));
}

// Bytes are stored as two lower-case hex digits each, so zero bytes and bytes above 7f survive in
// a JSON text.
void TestKeyStoreRegistry::binaryValuesKeepEveryByte() {
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    QVERIFY(registry.createKey(RootKey::ClassesRoot, u"lyravo"_s));
    // The explicit length is needed: read as a C string, the literal would end at its first zero
    // byte and only 02 would be stored.
    QVERIFY(registry.setBinaryValue(RootKey::ClassesRoot, u"lyravo"_s, u"EditFlags"_s,
                                    QByteArray("\x02\x00\x00\x00", 4)));
    QVERIFY(registry.setBinaryValue(RootKey::ClassesRoot, u"lyravo"_s, u"All"_s,
                                    QByteArray("\x00\x7f\x80\xff\x00", 5)));
    QVERIFY(registry.setBinaryValue(RootKey::ClassesRoot, u"lyravo"_s, u"None"_s, QByteArray()));
    // "EditFlags" stands before "All", so values keep the order in which they were set and are not
    // sorted by name. "None" has no bytes but is still listed.
    QCOMPARE(storeLines(), (QStringList{
                               u"HKEY_CLASSES_ROOT\\lyravo"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo [EditFlags] binary 02000000"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo [All] binary 007f80ff00"_s,
                               u"HKEY_CLASSES_ROOT\\lyravo [None] binary "_s,
                           }));
}

// Some rows are not JSON and others are good JSON of the wrong shape. The reader has to refuse the
// whole file in both cases and not keep the parts it understands.
void TestKeyStoreRegistry::unusableStoreIsSetAside_data() {
    QTest::addColumn<QByteArray>("content");

    // A well-formed key, so that in the "unknown root" row the root's name is the only thing
    // wrong.
    const QByteArray key = R"({"name": "lyravo", "values": [], "keys": []})";
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n", 8);
    QTest::newRow("cut short") << QByteArray(R"({"version": 1, "roots": {"HKEY_CL)");
    QTest::newRow("array") << QByteArray("[1, 2]");
    QTest::newRow("newer version") << QByteArray(R"({"version": 2, "roots": {}})");
    QTest::newRow("roots not an object") << QByteArray(R"({"version": 1, "roots": []})");
    QTest::newRow("unknown root") << R"({"version": 1, "roots": {"HKEY_OTHER": )" + key + "}}";
    // The root's empty name is no error, as the rows below carry it too; what spoils this store is
    // the child without a "name" member.
    QTest::newRow("key without name")
        << QByteArray(R"({"version": 1, "roots": {"HKEY_USERS": {"name": "", "values": [], )"
                      R"("keys": [{"values": [], "keys": []}]}}})");
    // "0g" has an even length, so only a check of the digits finds the error. QByteArray::fromHex
    // skips characters it does not know and would not report it.
    QTest::newRow("bad hex") << QByteArray(
        R"({"version": 1, "roots": {"HKEY_USERS": {"name": "", "values": [)"
        R"({"name": "b", "type": "binary", "data": "0g"}], "keys": []}}})");
    QTest::newRow("unknown value type")
        << QByteArray(R"({"version": 1, "roots": {"HKEY_USERS": {"name": "", "values": [)"
                      R"({"name": "b", "type": "dword", "data": "1"}], "keys": []}}})");
}

// A store we cannot understand counts as empty; it is only moved aside when a change has to
// be written, never on a call that writes nothing.
void TestKeyStoreRegistry::unusableStoreIsSetAside() {
    QFETCH(QByteArray, content);
    test::TestProgramFolder folder;
    const QString store = KeyStoreRegistry::defaultStoreFile();
    // The store's folder is made by hand because no registry has written anything yet.
    QDir().mkpath(QFileInfo(store).path());
    QVERIFY(writeFileAtomically(store, content));
    KeyStoreRegistry registry;

    // The unreadable store counts as empty, so the key is missing and the call fails with nothing
    // to write; the file must still be in place, byte for byte.
    QVERIFY(!registry.setStringValue(RootKey::Users, u"lyravo"_s, u"a"_s, u"b"_s));
    QCOMPARE(contentOf(store), content);
    QVERIFY(!QFileInfo::exists(store + u".corrupt"_s));

    // Has to be announced before the call that warns. Qt Test also fails the test if the warning
    // does not come, so this checks that the move is reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unusable key store kept as"_s));
    QVERIFY(registry.createKey(RootKey::ClassesRoot, u"lyravo"_s));
    QCOMPARE(contentOf(store + u".corrupt"_s), content);
    QCOMPARE(storeLines(), QStringList{u"HKEY_CLASSES_ROOT\\lyravo"_s});
}

// A second unusable store must not overwrite the first one set aside: the next free name gets a
// number, here ".corrupt.1".
void TestKeyStoreRegistry::earlierSetAsideStoreIsKept() {
    test::TestProgramFolder folder;
    const QString store = KeyStoreRegistry::defaultStoreFile();
    QDir().mkpath(QFileInfo(store).path());
    QVERIFY(writeFileAtomically(store + u".corrupt"_s, "first"));
    QVERIFY(writeFileAtomically(store, "second"));
    KeyStoreRegistry registry;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"unusable key store kept as"_s));
    QVERIFY(registry.createKey(RootKey::ClassesRoot, u"lyravo"_s));
    QCOMPARE(contentOf(store + u".corrupt"_s), "first");
    QCOMPARE(contentOf(store + u".corrupt.1"_s), "second");
    QCOMPARE(storeLines(), QStringList{u"HKEY_CLASSES_ROOT\\lyravo"_s});
}

void TestKeyStoreRegistry::desktopEntry_data() {
    QTest::addColumn<QString>("programFolder");
    QTest::addColumn<QByteArray>("exec");

    QTest::newRow("plain") << u"/opt/lyravo"_s << QByteArray("/opt/lyravo/lprotocol %u");
    QTest::newRow("blank") << u"/opt/My Lyravo"_s << QByteArray(R"("/opt/My Lyravo/lprotocol" %u)");
    // The path is an ordinary literal, where \" is one character; the expected text is a raw
    // literal, where each backslash shown is really in the file.
    QTest::newRow("double quote") << u"/opt/a\"b"_s << QByteArray(R"("/opt/a\\"b/lprotocol" %u)");
    QTest::newRow("dollar") << u"/opt/$HOME"_s << QByteArray(R"("/opt/\\$HOME/lprotocol" %u)");
    QTest::newRow("backtick") << u"/opt/a`b`"_s << QByteArray(R"("/opt/a\\`b\\`/lprotocol" %u)");
    QTest::newRow("backslash") << u"/opt/a\\b"_s << QByteArray(R"("/opt/a\\\\b/lprotocol" %u)");
    QTest::newRow("single quote") << u"/opt/Ann's"_s << QByteArray(R"("/opt/Ann's/lprotocol" %u)");
    // A percent sign is doubled but does not call for quotes, unlike a blank or a single quote.
    QTest::newRow("percent alone") << u"/opt/100%"_s << QByteArray("/opt/100%%/lprotocol %u");
    QTest::newRow("percent in quotes")
        << u"/opt/100% sure"_s << QByteArray(R"("/opt/100%% sure/lprotocol" %u)");
    QTest::newRow("field code look-alike") << u"/opt/%u"_s << QByteArray("/opt/%%u/lprotocol %u");
    // The line break is turned into \n by the string rules alone, so it has one backslash; written
    // as it is, it would end the Exec line early.
    QTest::newRow("line break") << u"/opt/a\nb"_s << QByteArray(R"("/opt/a\nb/lprotocol" %u)");
    QTest::newRow("shell characters")
        << u"/opt/a&b|c;d<e>f(g)*?~#"_s << QByteArray(R"("/opt/a&b|c;d<e>f(g)*?~#/lprotocol" %u)");
    QTest::newRow("non-ASCII") << u"/opt/Müsik €"_s << QByteArray(R"("/opt/Müsik €/lprotocol" %u)");
    QTest::newRow("everything") << u"/home/ann/My \"Best\" $5 100% C:\\Lyravo"_s
                                << QByteArray(R"("/home/ann/My \\"Best\\" \\$5 100%% )"
                                              R"(C:\\\\Lyravo/lprotocol" %u)");
}

void TestKeyStoreRegistry::desktopEntry() {
    QFETCH(QString, programFolder);
    QFETCH(QByteArray, exec);
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    // No such program is made on disk: the entry is built from the path's text alone.
    QVERIFY(registry.registerSchemeHandler(u"lyravo"_s, programFolder + u"/lprotocol"_s));
    QCOMPARE(contentOf(desktopEntryFile()), desktopEntryWithExec(exec));
}

// GLib, which most browsers' "open with" goes through, follows the association to the entry
// and starts the handler: the quoting must bring back the exact program path and hand over
// the link as one argument. No "%" in the folder: GLib looks for the program before it turns
// "%%" back into "%", so it refuses such an entry (the "%%" is what the desktop-entry rules
// ask for).
void TestKeyStoreRegistry::desktopOpensLinksWithTheHandler() {
    const QString gio = QStandardPaths::findExecutable(u"gio"_s);
    if (gio.isEmpty())
        QSKIP("gio is not installed");
    test::TestProgramFolder folder;
    // Holds blanks and all four characters that need a backslash inside the quotes, so a slip in
    // either layer of escaping leads to another path and the script is not found.
    const QString programs = u"My \"Best\" $HOME C:\\Lyravo 'x' `y` (1)"_s;
    const QString arguments = folder.file(u"arguments.txt"_s);
    // The script writes its own path and then each argument on a line of its own, since printf
    // repeats its format. A link split in two would give a third line. The output path stands in
    // single quotes and so must not contain one.
    folder.write(programs + u"/lprotocol"_s,
                 "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + arguments.toUtf8() + "'\n");
    const QString handler = folder.file(programs + u"/lprotocol"_s);
    // Execute permission alone is not enough for a script, because the shell has to read it too.
    QFile::setPermissions(handler, QFile::ReadOwner | QFile::ExeOwner);
    KeyStoreRegistry registry;
    QVERIFY(registry.registerSchemeHandler(u"lyravo"_s, handler));

    const QString link = u"lyravo://play?id=7&name=a%20b"_s;
    QProcess open;
    // QProcess passes on this process's environment, so gio looks for its files where the
    // registry, running in this process, has put them.
    open.start(gio, {u"open"_s, link});
    QVERIFY(open.waitForFinished(10000));
    QVERIFY2(open.exitCode() == 0, open.readAllStandardError().constData());
    // gio may end before the handler has written anything. The shell creates the file before
    // printf fills it, hence the wait for a size above zero and not for the file to exist.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(arguments).size() > 0, 10000);
    QCOMPARE(QString::fromUtf8(contentOf(arguments)), handler + u'\n' + link + u'\n');
}

// The rows fix how little of a foreign file may change: one line in [Default Applications] is
// replaced or added, and all other text, comments and blank lines included, comes back as it was.
void TestKeyStoreRegistry::mimeAppsEdit_data() {
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QByteArray>("after");

    // The [Added Associations] group has a line for the same scheme. It must stay, so a search
    // over the whole file for the key would be wrong. The text stops inside [Default
    // Applications], where the rows then put their line.
    const QByteArray head = "# kept by the desktop\n"
                            "[Added Associations]\n"
                            "text/html=firefox.desktop;\n"
                            "x-scheme-handler/lyravo=other.desktop;\n"
                            "\n"
                            "[Default Applications]\n"
                            "# browsers\n"
                            "x-scheme-handler/http=firefox.desktop\n";
    const QByteArray lastEntry = "text/plain=org.gnome.TextEditor.desktop\n";
    const QByteArray rest = "\n"
                            "# next group\n"
                            "[Removed Associations]\n"
                            "image/png=gimp.desktop;\n";
    const QByteArray tail = lastEntry + rest;
    const QByteArray ours = "x-scheme-handler/lyravo=lyravo-lprotocol.desktop\n";

    QTest::newRow("no file") << QByteArray() << "[Default Applications]\n" + ours;
    // Empty but not null, so the test does write this file; the row above, with a null array,
    // writes none.
    QTest::newRow("empty file") << QByteArray("") << "[Default Applications]\n" + ours;
    QTest::newRow("earlier handler replaced")
        << head + "x-scheme-handler/lyravo=old-player.desktop;\n" + tail << head + ours + tail;
    // The new line follows the group's last entry, ahead of the blank line and the comment that
    // lead to the next group.
    QTest::newRow("entry added after the group's entries")
        << head + tail << head + lastEntry + ours + rest;
    // The old last line has no line break and must get one first, or the new group's heading would
    // be joined to it. A blank line then sets the group apart.
    QTest::newRow("group added at the end")
        << QByteArray("# only a comment\n[Added Associations]\na=b.desktop;")
        << "# only a comment\n[Added Associations]\na=b.desktop;\n\n[Default Applications]\n" +
               ours;
    QTest::newRow("empty group") << QByteArray("[Default Applications]\n\n[Other]\na=b\n")
                                 << "[Default Applications]\n" + ours + "\n[Other]\na=b\n";
    // The existing entry is found in the second group of that name, blanks around "=" and all, and
    // is replaced there; the first group gets no line of its own.
    QTest::newRow("repeated group")
        << QByteArray("[Default Applications]\na=b\n[Other]\nc=d\n[Default Applications]\n"
                      "x-scheme-handler/lyravo = old.desktop\n")
        << "[Default Applications]\na=b\n[Other]\nc=d\n[Default Applications]\n" + ours;
    // "lyravos" only begins like the key, and the other line is a comment. The new entry goes
    // after the last real entry and so before the comment.
    QTest::newRow("similar keys left alone")
        << QByteArray("[Default Applications]\nx-scheme-handler/lyravos=a.desktop\n"
                      "#x-scheme-handler/lyravo=b.desktop\n")
        << "[Default Applications]\nx-scheme-handler/lyravos=a.desktop\n" + ours +
               "#x-scheme-handler/lyravo=b.desktop\n";
    // Already names our entry, so Windows line ends, indentation and the missing last line break
    // all stay: tidying them up would be a needless write.
    const QByteArray spaced = "[Default Applications]\r\n"
                              "  x-scheme-handler/lyravo = lyravo-lprotocol.desktop  \r\n"
                              "# no line end";
    QTest::newRow("already there, written differently") << spaced << spaced;
}

void TestKeyStoreRegistry::mimeAppsEdit() {
    QFETCH(QByteArray, before);
    test::TestProgramFolder folder;
    // Only a null array leaves the file out, which is why this asks isNull and not isEmpty.
    if (!before.isNull()) {
        QDir().mkpath(configHome());
        QVERIFY(writeFileAtomically(mimeAppsFile(), before));
    }
    KeyStoreRegistry registry;
    QVERIFY(registry.registerSchemeHandler(u"lyravo"_s, u"/opt/lyravo/lprotocol"_s));
    QTEST(contentOf(mimeAppsFile()), "after");
}

void TestKeyStoreRegistry::unchangedFilesAreNotRewritten() {
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    QVERIFY(registry.createKey(RootKey::ClassesRoot, u"lyravo\\shell"_s));
    QVERIFY(registry.setStringValue(RootKey::ClassesRoot, u"lyravo"_s, u"a"_s, u"b"_s));
    QVERIFY(registry.registerSchemeHandler(u"lyravo"_s, u"/opt/lyravo/lprotocol"_s));
    // The order matters below: index 1 is the desktop entry and index 2 is mimeapps.list.
    const QStringList files = {KeyStoreRegistry::defaultStoreFile(), desktopEntryFile(),
                               mimeAppsFile()};
    QList<ino_t> inodes;
    for (const QString& file : files)
        inodes.append(inodeOf(file));
    // A zero would mean a missing file, and comparing two missing files later would prove nothing.
    QVERIFY(!inodes.contains(0));

    // Each of these calls succeeds though it has nothing to do; "A" in place of "a" is no change,
    // since names ignore case.
    QVERIFY(registry.createKey(RootKey::ClassesRoot, u"LYRAVO\\Shell"_s));
    QVERIFY(registry.setStringValue(RootKey::ClassesRoot, u"lyravo"_s, u"A"_s, u"b"_s));
    QVERIFY(registry.registerSchemeHandler(u"lyravo"_s, u"/opt/lyravo/lprotocol"_s));
    for (qsizetype i = 0; i < files.size(); ++i)
        QVERIFY2(inodeOf(files.at(i)) == inodes.at(i), qPrintable(files.at(i)));

    // Another program path changes the Exec line only. mimeapps.list refers to the entry by its
    // file name, which is the same as before, so that file is left alone.
    QVERIFY(registry.registerSchemeHandler(u"lyravo"_s, u"/opt/moved/lprotocol"_s));
    QVERIFY(inodeOf(desktopEntryFile()) != inodes.at(1));
    QCOMPARE(inodeOf(mimeAppsFile()), inodes.at(2));
}

// A first start's keys and values go into the store in one write, made at the commit: the
// changes build on each other before it, and an unchanged batch writes nothing.
void TestKeyStoreRegistry::batchIsWrittenOnceAtCommit() {
    test::TestProgramFolder folder;
    const QString store = KeyStoreRegistry::defaultStoreFile();
    KeyStoreRegistry registry;
    registry.beginChanges();
    QVERIFY(registry.createKey(RootKey::ClassesRoot, u"lyravo\\shell"_s));
    // Relies on the key made one line earlier, which so far exists only in memory.
    QVERIFY(registry.setStringValue(RootKey::ClassesRoot, u"lyravo\\shell"_s, u"a"_s, u"b"_s));
    // The refusal concerns this call alone: the batch stays open and the commit below still writes
    // the other changes.
    QVERIFY2(!registry.setStringValue(RootKey::ClassesRoot, u"other"_s, u"a"_s, u"b"_s),
             "a missing key is refused inside a batch too");
    QVERIFY2(!QFileInfo::exists(store), "nothing is written before the commit");
    QVERIFY(registry.commitChanges());
    QCOMPARE(storeLines(),
             (QStringList{u"HKEY_CLASSES_ROOT\\lyravo"_s, u"HKEY_CLASSES_ROOT\\lyravo\\shell"_s,
                          u"HKEY_CLASSES_ROOT\\lyravo\\shell [a] string b"_s}));

    const ino_t written = inodeOf(store);
    registry.beginChanges();
    // Both changes differ from the store in capitals only, so the commit finds nothing new and
    // reports success without writing.
    QVERIFY(registry.createKey(RootKey::ClassesRoot, u"LYRAVO"_s));
    QVERIFY(registry.setStringValue(RootKey::ClassesRoot, u"lyravo\\shell"_s, u"A"_s, u"b"_s));
    QVERIFY(registry.commitChanges());
    QCOMPARE(inodeOf(store), written);

    // Outside a batch each change is written at once again.
    QVERIFY(registry.createKey(RootKey::CurrentUser, u"x"_s));
    // The replacement is written while the old file is still there, so the two cannot share an
    // inode number.
    QVERIFY(inodeOf(store) != written);
}

// The scheme becomes part of a key in mimeapps.list, as in "x-scheme-handler/lyravo", so
// characters with a meaning there must be refused: "=" would end the key and a line break would
// start a new line.
void TestKeyStoreRegistry::badSchemeOrHandlerIsRefused_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("handler");

    const QString handler = u"/opt/lyravo/lprotocol"_s;
    QTest::newRow("empty scheme") << QString() << handler;
    QTest::newRow("blank") << u"lyr avo"_s << handler;
    QTest::newRow("colon") << u"lyravo:"_s << handler;
    QTest::newRow("slash") << u"../lyravo"_s << handler;
    QTest::newRow("semicolon") << u"a;b"_s << handler;
    QTest::newRow("line break") << u"a\nb"_s << handler;
    QTest::newRow("equals") << u"a=b"_s << handler;
    QTest::newRow("non-ASCII letter") << u"lyrävo"_s << handler;
    // The path ends in a slash and so names a folder, with no program name to use.
    QTest::newRow("no handler file name") << u"lyravo"_s << u"/opt/lyravo/"_s;
    QTest::newRow("handler name ends the list") << u"lyravo"_s << u"/opt/a;b"_s;
}

void TestKeyStoreRegistry::badSchemeOrHandlerIsRefused() {
    QFETCH(QString, scheme);
    QFETCH(QString, handler);
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    QVERIFY(!registry.registerSchemeHandler(scheme, handler));
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Both folders must be empty: a refusal comes before the first of the two files is written,
    // never between them.
    QCOMPARE(test::folderListing(dataHome), QStringList());
    QCOMPARE(test::folderListing(configHome()), QStringList());
}

void TestKeyStoreRegistry::xdgMimeFindsTheHandler() {
    const QString xdgMime = QStandardPaths::findExecutable(u"xdg-mime"_s);
    if (xdgMime.isEmpty())
        QSKIP("xdg-mime is not installed");
    test::TestProgramFolder folder;
    KeyStoreRegistry registry;
    QVERIFY(registry.registerSchemeHandler(u"lyravo"_s, u"/opt/lyravo/lprotocol"_s));
    QProcess query;
    // Asks another program's reader of mimeapps.list, which shows that the association counts
    // outside our own code too. The answer is the entry's file name and not the program's path.
    query.start(xdgMime, {u"query"_s, u"default"_s, u"x-scheme-handler/lyravo"_s});
    QVERIFY(query.waitForFinished(10000));
    QCOMPARE(query.readAllStandardOutput().trimmed(), QByteArray("lyravo-lprotocol.desktop"));
}

// Sets up a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TestKeyStoreRegistry)
#include "tst_keystoreregistry.moc"

/*
 * Settings files are written into a temporary program folder, read or rewritten through
 * readSettings and writeSettings, and compared either as parsed values or as raw bytes. Passwords
 * take a further path: protectValue seals them on the way to the file, and readSettings opens them
 * again, while a plain stored password is read as it stands. The sealing depends on a key kept in
 * the user's configuration folder, so the password tests also change that key between sealing and
 * saving. ReadIni is used to see the stored line itself, which readSettings would hide by opening
 * it.
 */
#include "common/inifile.h"
#include "platform/protectedvalue.h"
#include "player/startup/settingsstore.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

class TestSettingsStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsEveryKey();
    void readsOnlySizes();
    void readsSizes_data();
    void readsSizes();
    void readsPasswords_data();
    void readsPasswords();
    void writesKeysInOrder();
    void writtenPasswordIsProtected();
    void unsealablePasswordKeepsItsLine_data();
    void unsealablePasswordKeepsItsLine();
    void failedWriteReportsFailure();
};

// The values come from four sections, and the sizes are parsed to numbers while hq, sync and
// autotweet stay text: "1", "0" and "on" are handed over as written.
void TestSettingsStore::readsEveryKey() {
    test::TestProgramFolder folder;
    folder.write(u"settings.lyv"_s,
                 "[settings]\r\nskin=blue\r\nhq=1\r\nsync=0\r\nwidth=12000\r\n"
                 "height=8000\r\n[twitter]\r\nusername=ann\r\npassword=pw\r\n"
                 "autotweet=on\r\n[client]\r\ntoken=0123456789abcdef0123456789\r\n"
                 "[site]\r\ntxt1=aa\r\ntxt2=bb\r\n");
    const StoredSettings s = readSettings(folder.file(u"settings.lyv"_s));
    QCOMPARE(s.skin, u"blue"_s);
    QCOMPARE(s.hq, u"1"_s);
    QCOMPARE(s.sync, u"0"_s);
    QCOMPARE(s.width, std::optional<qint16>(12000));
    QCOMPARE(s.height, std::optional<qint16>(8000));
    QCOMPARE(s.twitterUsername, u"ann"_s);
    QCOMPARE(s.twitterPassword, u"pw"_s);
    QCOMPARE(s.autotweet, u"on"_s);
    QCOMPARE(s.clientToken, u"0123456789abcdef0123456789"_s);
    QCOMPARE(s.siteTxt1, u"aa"_s);
    QCOMPARE(s.siteTxt2, u"bb"_s);
}

// Absent keys give empty strings. QString's comparison treats null and empty as equal, so these
// checks do not tell an absent key from one with an empty value.
void TestSettingsStore::readsOnlySizes() {
    test::TestProgramFolder folder;
    folder.write(u"settings.lyv"_s, "[settings]\r\nwidth=12000\r\nheight=8000\r\n");
    const StoredSettings s = readSettings(folder.file(u"settings.lyv"_s));
    QCOMPARE(s.skin, QString());
    QCOMPARE(s.hq, QString());
    QCOMPARE(s.sync, QString());
    QCOMPARE(s.autotweet, QString());
    QCOMPARE(s.clientToken, QString());
}

// A size is either a whole number that fits qint16 or no value at all. 32767 is accepted and 32768
// gives an empty optional, neither wrapped to -32768 nor clamped; -5 passes, so a reader of the
// value cannot count on it being positive.
void TestSettingsStore::readsSizes_data() {
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<std::optional<qint16>>("expected");

    QTest::newRow("number") << QByteArray("11971") << std::optional<qint16>(11971);
    QTest::newRow("largest 16-bit") << QByteArray("32767") << std::optional<qint16>(32767);
    QTest::newRow("negative") << QByteArray("-5") << std::optional<qint16>(-5);
    QTest::newRow("too large") << QByteArray("32768") << std::optional<qint16>();
    QTest::newRow("not a number") << QByteArray("wide") << std::optional<qint16>();
    QTest::newRow("empty") << QByteArray() << std::optional<qint16>();
    QTest::newRow("fraction") << QByteArray("120.5") << std::optional<qint16>();
}

void TestSettingsStore::readsSizes() {
    QFETCH(QByteArray, width);
    QFETCH(std::optional<qint16>, expected);
    test::TestProgramFolder folder;
    // For the "empty" row this writes "width=" with nothing after it, so the key is there but has
    // no value, unlike an absent key.
    folder.write(u"settings.lyv"_s, "[settings]\r\nwidth=" + width + "\r\n");
    QCOMPARE(readSettings(folder.file(u"settings.lyv"_s)).width, expected);
}

void TestSettingsStore::readsPasswords_data() {
    QTest::addColumn<bool>("protectFirst");
    QTest::addColumn<QString>("password");
    QTest::newRow("plain value of an older file") << false << u"old plain"_s;
    QTest::newRow("protected value") << true << u"s3cret"_s;
}

void TestSettingsStore::readsPasswords() {
    QFETCH(bool, protectFirst);
    QFETCH(QString, password);
    test::TestProgramFolder folder;
    // Both rows must read back as the original password, whichever form is in the file, so a file
    // with a plain password goes on working.
    const QString stored = protectFirst ? protectValue(password).value() : password;
    folder.write(u"settings.lyv"_s, "[twitter]\r\npassword=" + stored.toUtf8() + "\r\n");
    QCOMPARE(readSettings(folder.file(u"settings.lyv"_s)).twitterPassword, password);
}

// The whole file is compared byte for byte. Within [settings] and [twitter] the keys are rewritten
// in a fixed order and unknown ones such as legacy and extra are dropped, while [client] and
// [site] come through untouched. The sections keep their places, and the null sync still gets a
// line, "sync=".
void TestSettingsStore::writesKeysInOrder() {
    test::TestProgramFolder folder;
    folder.write(u"settings.lyv"_s,
                 "[settings]\r\nskin=old\r\nlegacy=1\r\nwidth=1\r\n[client]\r\ntoken=abc\r\n"
                 "[twitter]\r\npassword=x\r\nextra=y\r\n[site]\r\ntxt1=t1\r\ntxt2=t2\r\n");
    const QString file = folder.file(u"settings.lyv"_s);
    QVERIFY(writeSettings(file, {.widthTwips = 12345,
                                 .heightTwips = 7200,
                                 .skin = u"blue"_s,
                                 .hq = u"1"_s,
                                 .sync = QString(),
                                 .autotweet = u"off"_s,
                                 .twitterUsername = u"ann"_s,
                                 .twitterPassword = u"pw"_s}));
    // The stored form differs from the "pw" handed in, so it is taken from the written file and
    // set into the expected bytes; what it must look like is checked in
    // writtenPasswordIsProtected.
    const QString password = ReadIni(file, u"twitter"_s, u"password"_s);
    const QByteArray expected = "[settings]\r\nwidth=12345\r\nheight=7200\r\nskin=blue\r\nhq=1\r\n"
                                "sync=\r\n[client]\r\ntoken=abc\r\n[twitter]\r\nautotweet=off\r\n"
                                "username=ann\r\npassword=" +
                                password.toUtf8() + "\r\n[site]\r\ntxt1=t1\r\ntxt2=t2\r\n";
    QCOMPARE(folder.read(u"settings.lyv"_s), expected);
}

// This is the round trip of a start and a close: the plain password is read, handed back unchanged
// and saved sealed. The search covers the whole file, so a plain copy left in another place would
// fail too.
void TestSettingsStore::writtenPasswordIsProtected() {
    test::TestProgramFolder folder;
    const QString file = folder.file(u"settings.lyv"_s);
    folder.write(u"settings.lyv"_s, "[twitter]\r\npassword=plain old\r\n");
    const StoredSettings before = readSettings(file);
    SettingsToWrite values;
    values.twitterPassword = before.twitterPassword;
    QVERIFY(writeSettings(file, values));
    QVERIFY(!folder.read(u"settings.lyv"_s).contains("plain old"));
    QVERIFY(ReadIni(file, u"twitter"_s, u"password"_s).startsWith(u"lyvprot1:"_s));
    QCOMPARE(readSettings(file).twitterPassword, u"plain old"_s);
}

// When a password cannot be sealed, the old line has to survive, because overwriting it would lose
// the password or store the new one in plain text. An empty typed password means there is nothing
// new to store, not that the stored one should be erased.
void TestSettingsStore::unsealablePasswordKeepsItsLine_data() {
    QTest::addColumn<QString>("stored");     // "sealed" seals "old" with the first key
    QTest::addColumn<QString>("keyState");   // "same", "replaced" or "cannot be made"
    QTest::addColumn<QString>("typed");      // the password given at the close
    QTest::addColumn<bool>("lineKept");      // the stored line stays byte for byte
    QTest::addColumn<QString>("readsAfter"); // the password read at the next start

    QTest::newRow("plain, no key can be made")
        << u"plain old"_s << u"cannot be made"_s << u"plain old"_s << true << u"plain old"_s;
    // The new password is given up here: without a key it could only be written in plain text, so
    // the old line stays and the next start reads "plain old".
    QTest::newRow("plain, new one, no key can be made")
        << u"plain old"_s << u"cannot be made"_s << u"new"_s << true << u"plain old"_s;
    // Text sealed with a lost key reads as empty. Saving that empty value back must not wipe the
    // line.
    QTest::newRow("sealed with another key, nothing new")
        << u"sealed"_s << u"replaced"_s << QString() << true << QString();
    QTest::newRow("sealed with another key, new one typed")
        << u"sealed"_s << u"replaced"_s << u"new"_s << false << u"new"_s;
    QTest::newRow("damaged sealed text, nothing new")
        << u"lyvprot1:not*base64"_s << u"same"_s << QString() << true << QString();
    // The password is the same, yet the line is expected to change: sealing "old" a second time
    // does not give the same text as the first time.
    QTest::newRow("sealed, key kept") << u"sealed"_s << u"same"_s << u"old"_s << false << u"old"_s;
}

void TestSettingsStore::unsealablePasswordKeepsItsLine() {
    QFETCH(QString, stored);
    QFETCH(QString, keyState);
    QFETCH(QString, typed);
    test::TestProgramFolder folder;
    const QString file = folder.file(u"settings.lyv"_s);
    // The sealing has to come before the key folder is removed below, so that the text belongs to
    // the first key. From here on stored holds the exact line text that the later comparison
    // needs.
    if (stored == u"sealed"_s)
        stored = protectValue(u"old"_s).value();
    folder.write(u"settings.lyv"_s, "[twitter]\r\npassword=" + stored.toUtf8() + "\r\n");
    const QString keyFolder = qEnvironmentVariable("XDG_CONFIG_HOME") + u"/lyravo"_s;
    if (keyState != u"same"_s)
        QVERIFY(QDir(keyFolder).removeRecursively());
    // Sealing any value after the removal makes a fresh key, which cannot open the text sealed
    // before.
    if (keyState == u"replaced"_s)
        QVERIFY(protectValue(u"makes a new key"_s));
    // The removal above has to come first, as a folder at this path could not be opened as a file.
    // The plain file then prevents the key folder from being created.
    if (keyState == u"cannot be made"_s)
        QVERIFY(QFile(keyFolder).open(QIODevice::WriteOnly)); // a file where the folder goes

    SettingsToWrite values;
    values.twitterPassword = typed;
    // Success is expected in every row: a password that cannot be sealed does not make the write
    // as a whole fail.
    QVERIFY(writeSettings(file, values));
    const QString line = ReadIni(file, u"twitter"_s, u"password"_s);
    QTEST(line == stored, "lineKept");
    QVERIFY(!line.isEmpty());
    // In the first row the typed password equals the stored plain one, so finding it in the line
    // is right and the check is skipped. The test for empty is needed because every string
    // contains the empty string.
    if (typed != stored)
        QVERIFY(typed.isEmpty() || !line.contains(typed));
    QTEST(readSettings(file).twitterPassword, "readsAfter");
}

// The folders on the path do not exist, and the write must report that by returning false.
void TestSettingsStore::failedWriteReportsFailure() {
    test::TestProgramFolder folder;
    QVERIFY(!writeSettings(folder.file(u"no/such/folder/settings.lyv"_s), {}));
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"

/*
 * Seals texts with protectValue, opens them again with unprotectValue and checks the key file
 * behind both. A sealed text is the mark "lyvprot1:" followed by base64, and sealing makes the key
 * when there is no whole one. Each test sets up its own TestProgramFolder before it seals a value
 * or asks for the key's path, and the class has no members, so no test builds on another. Refused
 * text comes back as std::nullopt, which differs from an empty text that was sealed and opened
 * again.
 */
#include "platform/protectedvalue.h"
#include "tests/support/testenvironment.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

class TestProtectedValue : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrips_data();
    void roundTrips();
    void keyIsPrivateToTheUser();
    void refusesDamagedOrForeignText_data();
    void refusesDamagedOrForeignText();
    void keyCutShortIsMadeAgain_data();
    void keyCutShortIsMadeAgain();
};

void TestProtectedValue::roundTrips_data() {
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << u"s3cret!"_s;
    QTest::newRow("non-ASCII and line breaks") << u"pässwörd\r\n€"_s;
}

void TestProtectedValue::roundTrips() {
    QFETCH(QString, plain);
    test::TestProgramFolder folder;
    const std::optional<QString> sealed = protectValue(plain);
    QVERIFY(sealed);
    QVERIFY(isProtectedValue(*sealed));
    QVERIFY(sealed->startsWith(u"lyvprot1:"_s));
    // Every string contains the empty one, so this check would fail for the "empty" row.
    if (!plain.isEmpty())
        QVERIFY(!sealed->contains(plain));
    QCOMPARE(unprotectValue(*sealed), std::optional<QString>(plain));
    QVERIFY2(protectValue(plain) != sealed, "every sealing takes a fresh nonce");
}

void TestProtectedValue::keyIsPrivateToTheUser() {
    test::TestProgramFolder folder;
    QVERIFY(protectValue(u"x"_s));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QFileInfo key(config + u"/lyravo/protect.key"_s);
    QVERIFY(key.exists());
    // Qt can report the running user's rights beside the owner's; with those masked out, the mode
    // must be exactly 0600.
    QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(QFileInfo(key.path()).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::ExeGroup | QFile::ExeOther),
             QFileDevice::Permissions());
}

void TestProtectedValue::refusesDamagedOrForeignText_data() {
    QTest::addColumn<QString>("stored");
    QTest::newRow("unmarked") << u"plain"_s;
    QTest::newRow("mark only") << u"lyvprot1:"_s;
    QTest::newRow("not base64") << u"lyvprot1:***"_s;
    QTest::newRow("too short") << u"lyvprot1:AAAA"_s;
    // Sixty bytes make 80 base64 characters without padding, so this row carries the mark and
    // decodes cleanly, and still has to be refused.
    QTest::newRow("sealed under another key")
        << u"lyvprot1:"_s + QString::fromLatin1(QByteArray(60, 'k').toBase64());
}

void TestProtectedValue::refusesDamagedOrForeignText() {
    QFETCH(QString, stored);
    test::TestProgramFolder folder;
    // With a key already in place, a refusal comes from the text and not from a missing key.
    QVERIFY(protectValue(u"make the key"_s));
    QCOMPARE(unprotectValue(stored), std::nullopt);
}

// What a program killed while making the key left behind: values are sealed all the same,
// under a whole new key, and nothing else is left in the folder.
void TestProtectedValue::keyCutShortIsMadeAgain_data() {
    QTest::addColumn<QByteArray>("leftOver");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("part of a key") << QByteArray(10, 'k');
}

void TestProtectedValue::keyCutShortIsMadeAgain() {
    QFETCH(QByteArray, leftOver);
    test::TestProgramFolder folder;
    const QString keys =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u"/lyravo"_s;
    QVERIFY(QDir().mkpath(keys));
    QFile key(keys + u"/protect.key"_s);
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write(leftOver);
    key.close();

    const std::optional<QString> sealed = protectValue(u"s3cret"_s);
    QVERIFY(sealed);
    QCOMPARE(unprotectValue(*sealed), std::optional<QString>(u"s3cret"_s));
    // A leftover of 10 bytes kept as it was would give 10 here, and a new key appended to it 42.
    QCOMPARE(QFileInfo(key.fileName()).size(), 32);
    // Hidden entries are listed too, so a temporary file with a leading dot would also fail this.
    QCOMPARE(QDir(keys).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"protect.key"_s});
}

QTEST_GUILESS_MAIN(TestProtectedValue)
#include "tst_protectedvalue.moc"

// Signatures made by the minisign tool, checked by the updater's own verification, and the
// version an update claims in its trusted comment.

#include "updater/minisignformat.h"
#include "updater/signature.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Success means that the tool ended within 30 seconds, normally and with code 0. Its standard
// output is dropped, while its error output passes through to the test's own, where it helps to
// explain a failed run.
bool runMinisign(const QStringList& arguments) {
    QProcess minisign;
    minisign.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    minisign.setStandardOutputFile(QProcess::nullDevice());
    minisign.start(QStringLiteral(LYRAVO_MINISIGN), arguments);
    return minisign.waitForFinished(30000) && minisign.exitStatus() == QProcess::NormalExit &&
           minisign.exitCode() == 0;
}

// A file that cannot be read gives the same empty array as an empty file.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The checks return from this function only. A failure marks the running test as failed, but the
// caller goes on with its next line.
void writeAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The public key's base64 line, as install.ini holds it.
QString publicKeyLine(const QString& path) {
    // The first line of a public key file is a comment and the second is the key. value(1) gives
    // an empty array when there is no second line, which initTestCase then catches.
    return QString::fromLatin1(readAll(path).split('\n').value(1)).trimmed();
}

} // namespace

// Qt Test runs initTestCase once before the other slots and feeds each test from the slot of the
// same name ending in _data. The tests share the keys and files that initTestCase leaves in dir_
// and only read them, so they do not depend on each other.
class TestSignature : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void verifies_data();
    void verifies();
    void readsSignatureFile_data();
    void readsSignatureFile();
    void versionField_data();
    void versionField();
    void refusesAllButNewer_data();
    void refusesAllButNewer();

private:
    QString file(const QString& name) const { return dir_.filePath(name); }
    void sign(const QString& message, const QString& key, const QString& signature,
              const QStringList& extra = {});

    QTemporaryDir dir_;
    QString key_;
    QString otherKey_;
};

// Each signature gets the same trusted comment, so the tests know the text that a successful check
// has to hand back. Further minisign options go in through extra.
void TestSignature::sign(const QString& message, const QString& key, const QString& signature,
                         const QStringList& extra) {
    QVERIFY(runMinisign(QStringList{u"-S"_s, u"-s"_s, key, u"-m"_s, message, u"-x"_s, signature,
                                    u"-t"_s, u"Lyravo 2.10"_s} +
                        extra));
}

// Makes the files that the data rows refer to by name. If a check fails directly in here, Qt Test
// runs none of the test functions.
void TestSignature::initTestCase() {
    QVERIFY(dir_.isValid());
    // -G makes a key pair, and -W leaves the secret key without a password, so that neither this
    // step nor the signing later stops to ask for one.
    for (const QString& name : {u"key"_s, u"other"_s})
        QVERIFY(runMinisign({u"-G"_s, u"-W"_s, u"-f"_s, u"-p"_s, file(name + u".pub"_s), u"-s"_s,
                             file(name + u".sec"_s)}));
    key_ = publicKeyLine(file(u"key.pub"_s));
    otherKey_ = publicKeyLine(file(u"other.pub"_s));
    // The rows about a wrong key mean something only if the two keys differ.
    QVERIFY(!key_.isEmpty() && key_ != otherKey_);

    writeAll(file(u"update.zip"_s), QByteArray("PK\x03\x04 an update", 17).repeated(1000));
    writeAll(file(u"other.zip"_s), "another file");
    sign(file(u"update.zip"_s), file(u"key.sec"_s), file(u"prehashed.minisig"_s));
    // -l asks for the legacy format, which signs the file itself instead of its hash. The two
    // formats are checked along different paths, so both are needed.
    sign(file(u"update.zip"_s), file(u"key.sec"_s), file(u"legacy.minisig"_s), {u"-l"_s});
    sign(file(u"other.zip"_s), file(u"key.sec"_s), file(u"otherfile.minisig"_s));
    sign(file(u"update.zip"_s), file(u"other.sec"_s), file(u"otherkey.minisig"_s));

    // The same signature with a trusted comment changed after signing.
    QByteArray text = readAll(file(u"prehashed.minisig"_s));
    // The replacement is as long as the original, so the file keeps its layout and only the signed
    // text differs.
    writeAll(file(u"comment.minisig"_s), text.replace("Lyravo 2.10", "Lyravo 9.99"));
    // A signature line whose key id was changed: right signature bytes, wrong key named.
    QList<QByteArray> lines = readAll(file(u"prehashed.minisig"_s)).split('\n');
    // The decoded line holds two algorithm bytes, eight bytes of key id and then the signature of
    // 64 bytes. Index 2 is therefore the first byte of the key id, and the XOR changes one bit of
    // it.
    QByteArray line = QByteArray::fromBase64(lines[1]);
    line[2] = char(line[2] ^ 1);
    lines[1] = line.toBase64();
    writeAll(file(u"keyid.minisig"_s), lines.join('\n'));
    // A signature whose last byte was flipped.
    lines = readAll(file(u"legacy.minisig"_s)).split('\n');
    line = QByteArray::fromBase64(lines[1]);
    // The last byte belongs to the signature, so the algorithm and the key id still fit and only
    // the signature itself is wrong.
    line[line.size() - 1] = char(line[line.size() - 1] ^ 0x80);
    lines[1] = line.toBase64();
    writeAll(file(u"flipped.minisig"_s), lines.join('\n'));
    // The signature line takes 100 base64 characters for its 74 bytes and follows a comment line,
    // so the first 120 bytes end before the trusted comment.
    writeAll(file(u"truncated.minisig"_s), readAll(file(u"prehashed.minisig"_s)).left(120));
    writeAll(file(u"empty.minisig"_s), QByteArray());
    // Four lines with the usual comment prefixes, so that what is wrong is the base64 and not the
    // layout.
    writeAll(file(u"garbage.minisig"_s), "untrusted comment: x\n!!!!\ntrusted comment: y\n????\n");
    // The update with one byte more than was signed.
    writeAll(file(u"longer.zip"_s), readAll(file(u"update.zip"_s)) + 'x');
}

// The signature column holds the file name without ".minisig", which verifies() adds.
void TestSignature::verifies_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("key"); // "key", "other", or a key line itself
    QTest::addColumn<bool>("good");

    QTest::newRow("pre-hashed ED") << u"update.zip"_s << u"prehashed"_s << u"key"_s << true;
    QTest::newRow("legacy Ed") << u"update.zip"_s << u"legacy"_s << u"key"_s << true;
    QTest::newRow("signature of another file")
        << u"update.zip"_s << u"otherfile"_s << u"key"_s << false;
    QTest::newRow("signed by another key") << u"update.zip"_s << u"otherkey"_s << u"key"_s << false;
    QTest::newRow("checked against another key")
        << u"update.zip"_s << u"prehashed"_s << u"other"_s << false;
    QTest::newRow("trusted comment changed")
        << u"update.zip"_s << u"comment"_s << u"key"_s << false;
    QTest::newRow("key id changed") << u"update.zip"_s << u"keyid"_s << u"key"_s << false;
    QTest::newRow("signature bit flipped") << u"update.zip"_s << u"flipped"_s << u"key"_s << false;
    // Both formats are tried with the longer file: one signs a hash of the content and the other
    // the content itself, and the added byte must count in each.
    QTest::newRow("file grew, ED") << u"longer.zip"_s << u"prehashed"_s << u"key"_s << false;
    QTest::newRow("file grew, Ed") << u"longer.zip"_s << u"legacy"_s << u"key"_s << false;
    QTest::newRow("truncated signature") << u"update.zip"_s << u"truncated"_s << u"key"_s << false;
    QTest::newRow("empty signature") << u"update.zip"_s << u"empty"_s << u"key"_s << false;
    QTest::newRow("not base64") << u"update.zip"_s << u"garbage"_s << u"key"_s << false;
    // initTestCase makes neither "missing.minisig" nor "gone.zip", so this row and the next name
    // files that do not exist.
    QTest::newRow("missing signature") << u"update.zip"_s << u"missing"_s << u"key"_s << false;
    QTest::newRow("missing file") << u"gone.zip"_s << u"prehashed"_s << u"key"_s << false;
    QTest::newRow("no key") << u"update.zip"_s << u"prehashed"_s << QString() << false;
    QTest::newRow("key not base64") << u"update.zip"_s << u"prehashed"_s << u"RW$$$"_s << false;
}

void TestSignature::verifies() {
    QFETCH(QString, message);
    QFETCH(QString, signature);
    QFETCH(QString, key);
    QFETCH(bool, good);
    // Only "key" and "other" stand for the generated keys. Other text goes to the check as it is,
    // which is how the rows without a key and with a malformed key work.
    const QString keyLine = key == u"key"_s ? key_ : key == u"other"_s ? otherKey_ : key;
    const MinisignCheck result =
        verifyMinisign(file(message), file(signature + u".minisig"_s), keyLine);
    // A refusal only has to give some reason; which one is not compared. The text is printed when
    // the outcome is not the expected one.
    QVERIFY2(result.error.isEmpty() == good, qPrintable(result.error));
    // The trusted comment is handed on only when it was checked.
    QCOMPARE(result.trustedComment, good ? QByteArray("Lyravo 2.10") : QByteArray());
}

// The parts of a signature file as minisign writes it, and texts that only look like one.
void TestSignature::readsSignatureFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("read");
    const QByteArray written = readAll(file(u"prehashed.minisig"_s));
    // The text ends with a line break, so its four lines split into five items, the last one
    // empty. Joining them again restores that final break.
    QByteArrayList lines = written.split('\n');
    // Works on a copy of the lines, so each row differs from the written file in one line and no
    // row affects the next.
    const auto with = [&lines](int index, const QByteArray& line) {
        QByteArrayList changed = lines;
        changed[index] = line;
        return changed.join('\n');
    };
    QTest::newRow("as written") << written << true;
    QTest::newRow("CR LF line ends") << QByteArray(written).replace("\n", "\r\n") << true;
    QTest::newRow("no final line break") << written.trimmed() << true;
    QTest::newRow("a fifth line") << written + "more\n" << false;
    QTest::newRow("three lines") << lines.mid(0, 3).join('\n') << false;
    QTest::newRow("no untrusted comment") << with(0, "comment: x") << false;
    QTest::newRow("no trusted comment") << with(2, "Lyravo 2.10") << false;
    QByteArray unknown = QByteArray::fromBase64(lines[1]);
    // The second algorithm letter changes, so "ED" becomes "Ex" while the length stays right.
    unknown[1] = 'x';
    QTest::newRow("unknown algorithm") << with(1, unknown.toBase64()) << false;
    // One byte less leaves 63 of the 64 bytes. They are encoded again, so the line is still valid
    // base64 and only its length is wrong.
    QTest::newRow("global signature short")
        << with(3, QByteArray::fromBase64(lines[3]).chopped(1).toBase64()) << false;
}

void TestSignature::readsSignatureFile() {
    QFETCH(QByteArray, text);
    QFETCH(bool, read);
    const std::optional<minisign::Signature> signature = minisign::parseSignature(text);
    QCOMPARE(signature.has_value(), read);
    // A refused text has no parts to compare, and the optional must not be dereferenced when it is
    // empty.
    if (!read)
        return;
    QCOMPARE(signature->algorithm, QByteArray("ED"));
    QCOMPARE(signature->trustedComment, QByteArray("Lyravo 2.10"));
    QCOMPARE(signature->signature.size(), minisign::kSignatureSize);
    QCOMPARE(signature->globalSignature.size(), minisign::kSignatureSize);
    // The key id read from the signature must be the one in the public key of the pair that signed
    // it.
    QCOMPARE(signature->keyId, minisign::parsePublicKey(key_.toLatin1())->keyId);
}

// A null version stands for no version found. The test tells it from a found one with isNull().
void TestSignature::versionField_data() {
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QString>("version"); // null: none
    QTest::newRow("the field alone") << QByteArray("version:2.10") << u"2.10"_s;
    QTest::newRow("after minisign's fields")
        << QByteArray("timestamp:1700000000\tfile:upgrade.zip\thashed\tversion:2.10") << u"2.10"_s;
    QTest::newRow("in the middle")
        << QByteArray("timestamp:1700000000\tversion:2.10\tfile:upgrade.zip") << u"2.10"_s;
    QTest::newRow("value kept whole") << QByteArray("version:2.10 beta") << u"2.10 beta"_s;
    // The bytes C3 A9 are the UTF-8 form of U+00E9, so the value has to be decoded as UTF-8 and
    // not byte by byte.
    QTest::newRow("UTF-8 value") << QByteArray("version:2.10\xc3\xa9") << u"2.10\u00e9"_s;
    QTest::newRow("minisign's fields only")
        << QByteArray("timestamp:1700000000\tfile:upgrade.zip\thashed") << QString();
    QTest::newRow("empty comment") << QByteArray() << QString();
    // An empty value counts as no version, not as a version that is an empty string.
    QTest::newRow("empty value") << QByteArray("version:\tfile:upgrade.zip") << QString();
    QTest::newRow("no colon") << QByteArray("version 2.10") << QString();
    QTest::newRow("name in capitals") << QByteArray("Version:2.10") << QString();
    // Fields are separated by tabs and the name has to start its field. Here the field is "file",
    // and in the next row the space does not begin a new one.
    QTest::newRow("inside another field") << QByteArray("file:version:2.10") << QString();
    QTest::newRow("space-separated") << QByteArray("hashed version:2.10") << QString();
    // Two values contradict each other, so neither the first nor the last is taken.
    QTest::newRow("given twice") << QByteArray("version:2.10\tversion:1.00") << QString();
}

void TestSignature::versionField() {
    QFETCH(QByteArray, comment);
    QFETCH(QString, version);
    const std::optional<QString> found = minisign::versionField(comment);
    QCOMPARE(found.has_value(), !version.isNull());
    if (found)
        QCOMPARE(*found, version);
}

// Only a version that sorts after the installed one, by the player's own comparison, passes.
void TestSignature::refusesAllButNewer_data() {
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<bool>("accepted");
    // "2.10" and "2.00" first differ after the point, where "1" sorts after "0", so the update is
    // newer.
    QTest::newRow("present and newer") << QByteArray("version:2.10") << u"2.00"_s << true;
    QTest::newRow("equal") << QByteArray("version:2.00") << u"2.00"_s << false;
    QTest::newRow("older") << QByteArray("version:1.99") << u"2.00"_s << false;
    // The comparison goes character by character, not by number: "1" sorts before "2", which makes
    // "10.00" older than "2.00".
    QTest::newRow("textual: 10.00 is older") << QByteArray("version:10.00") << u"2.00"_s << false;
    QTest::newRow("missing") << QByteArray("timestamp:1700000000\tfile:upgrade.zip\thashed")
                             << u"2.00"_s << false;
    // Without the colon this is not a version field, so it is refused like a missing one.
    QTest::newRow("malformed") << QByteArray("version=2.10") << u"2.00"_s << false;
    QTest::newRow("several fields, newer")
        << QByteArray("timestamp:1700000000\tfile:upgrade.zip\thashed\tversion:2.10") << u"2.00"_s
        << true;
    QTest::newRow("field in the middle, newer")
        << QByteArray("timestamp:1700000000\tversion:2.10\tfile:upgrade.zip") << u"2.00"_s << true;
    QTest::newRow("field in the middle, older")
        << QByteArray("timestamp:1700000000\tversion:1.99\tfile:upgrade.zip") << u"2.00"_s << false;
    QTest::newRow("\"version:\" empty") << QByteArray("version:") << u"2.00"_s << false;
    // Without regard to case the two are equal, and an equal version is refused.
    QTest::newRow("case: equal but for case") << QByteArray("version:2.00A") << u"2.00a"_s << false;
    // By code points "B" sorts before "a"; without regard to case it sorts after.
    QTest::newRow("case: newer but for case") << QByteArray("version:2.00B") << u"2.00a"_s << true;
}

void TestSignature::refusesAllButNewer() {
    QFETCH(QByteArray, comment);
    QFETCH(QString, installed);
    QFETCH(bool, accepted);
    // The result is the reason for refusing the update, and an empty one lets it pass.
    const QString refusal = versionRefusal(comment, installed);
    QVERIFY2(refusal.isEmpty() == accepted, qPrintable(refusal));
}

// The tests need an application object but no windows, so they run without a display.
QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"

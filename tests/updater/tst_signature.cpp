// Signatures made by the minisign tool, checked by the updater's own verification.

#include "updater/signature.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

bool runMinisign(const QStringList& arguments) {
    QProcess minisign;
    minisign.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    minisign.setStandardOutputFile(QProcess::nullDevice());
    minisign.start(QStringLiteral(LYRAVO_MINISIGN), arguments);
    return minisign.waitForFinished(30000) && minisign.exitStatus() == QProcess::NormalExit &&
           minisign.exitCode() == 0;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The public key's base64 line, as install.ini holds it.
QString publicKeyLine(const QString& path) {
    return QString::fromLatin1(readAll(path).split('\n').value(1)).trimmed();
}

} // namespace

class TestSignature : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void verifies_data();
    void verifies();

private:
    QString file(const QString& name) const { return dir_.filePath(name); }
    void sign(const QString& message, const QString& key, const QString& signature,
              const QStringList& extra = {});

    QTemporaryDir dir_;
    QString key_;
    QString otherKey_;
};

void TestSignature::sign(const QString& message, const QString& key, const QString& signature,
                         const QStringList& extra) {
    QVERIFY(runMinisign(QStringList{u"-S"_s, u"-s"_s, key, u"-m"_s, message, u"-x"_s, signature,
                                    u"-t"_s, u"Lyravo 2.10"_s} +
                        extra));
}

void TestSignature::initTestCase() {
    QVERIFY(dir_.isValid());
    for (const QString& name : {u"key"_s, u"other"_s})
        QVERIFY(runMinisign({u"-G"_s, u"-W"_s, u"-f"_s, u"-p"_s, file(name + u".pub"_s), u"-s"_s,
                             file(name + u".sec"_s)}));
    key_ = publicKeyLine(file(u"key.pub"_s));
    otherKey_ = publicKeyLine(file(u"other.pub"_s));
    QVERIFY(!key_.isEmpty() && key_ != otherKey_);

    writeAll(file(u"update.zip"_s), QByteArray("PK\x03\x04 an update", 17).repeated(1000));
    writeAll(file(u"other.zip"_s), "another file");
    sign(file(u"update.zip"_s), file(u"key.sec"_s), file(u"prehashed.minisig"_s));
    sign(file(u"update.zip"_s), file(u"key.sec"_s), file(u"legacy.minisig"_s), {u"-l"_s});
    sign(file(u"other.zip"_s), file(u"key.sec"_s), file(u"otherfile.minisig"_s));
    sign(file(u"update.zip"_s), file(u"other.sec"_s), file(u"otherkey.minisig"_s));

    // The same signature with a trusted comment changed after signing.
    QByteArray text = readAll(file(u"prehashed.minisig"_s));
    writeAll(file(u"comment.minisig"_s), text.replace("Lyravo 2.10", "Lyravo 9.99"));
    // A signature line whose key id was changed: right signature bytes, wrong key named.
    QList<QByteArray> lines = readAll(file(u"prehashed.minisig"_s)).split('\n');
    QByteArray line = QByteArray::fromBase64(lines[1]);
    line[2] = char(line[2] ^ 1);
    lines[1] = line.toBase64();
    writeAll(file(u"keyid.minisig"_s), lines.join('\n'));
    // A signature whose last byte was flipped.
    lines = readAll(file(u"legacy.minisig"_s)).split('\n');
    line = QByteArray::fromBase64(lines[1]);
    line[line.size() - 1] = char(line[line.size() - 1] ^ 0x80);
    lines[1] = line.toBase64();
    writeAll(file(u"flipped.minisig"_s), lines.join('\n'));
    writeAll(file(u"truncated.minisig"_s), readAll(file(u"prehashed.minisig"_s)).left(120));
    writeAll(file(u"empty.minisig"_s), QByteArray());
    writeAll(file(u"garbage.minisig"_s), "untrusted comment: x\n!!!!\ntrusted comment: y\n????\n");
    // The update with one byte more than was signed.
    writeAll(file(u"longer.zip"_s), readAll(file(u"update.zip"_s)) + 'x');
}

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
    QTest::newRow("file grew, ED") << u"longer.zip"_s << u"prehashed"_s << u"key"_s << false;
    QTest::newRow("file grew, Ed") << u"longer.zip"_s << u"legacy"_s << u"key"_s << false;
    QTest::newRow("truncated signature") << u"update.zip"_s << u"truncated"_s << u"key"_s << false;
    QTest::newRow("empty signature") << u"update.zip"_s << u"empty"_s << u"key"_s << false;
    QTest::newRow("not base64") << u"update.zip"_s << u"garbage"_s << u"key"_s << false;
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
    const QString keyLine = key == u"key"_s ? key_ : key == u"other"_s ? otherKey_ : key;
    const QString result = verifyMinisign(file(message), file(signature + u".minisig"_s), keyLine);
    QVERIFY2(result.isEmpty() == good, qPrintable(result));
}

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"

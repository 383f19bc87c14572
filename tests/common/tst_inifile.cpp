/*
 * Checks reading and writing of ini files against exact bytes. The reading tests put a file down
 * and ask for one value or one section; the writing tests compare the whole file afterwards, so
 * line ends, encoding and untouched neighbours are part of the expected result. Names are matched
 * without regard to case, input may have any of three line ends and two encodings, and output has
 * CR LF and UTF-8.
 */
#include "common/inifile.h"
#include "tests/support/testenvironment.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

class TestIniFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readsValues_data();
    void readsValues();
    void readsMissingFileAsEmpty();
    void writesValues_data();
    void writesValues();
    void replacesSections_data();
    void replacesSections();
    void readsSectionLines();
};

void TestIniFile::readsValues_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QByteArray basic = "[settings]\r\nskin=blue\r\nhq=1\r\n[twitter]\r\nusername=ann\r\n";
    QTest::newRow("plain key") << basic << u"settings"_s << u"skin"_s << u"blue"_s;
    QTest::newRow("section and key ignore case")
        << basic << u"SETTINGS"_s << u"Skin"_s << u"blue"_s;
    // QCOMPARE holds a null and an empty QString equal, so the rows for absent keys ask only for
    // an empty text, not for a null one.
    QTest::newRow("missing key") << basic << u"settings"_s << u"width"_s << QString();
    QTest::newRow("missing section") << basic << u"client"_s << u"token"_s << QString();
    // The key exists, but under [settings]: a search must end where its section ends.
    QTest::newRow("key of another section") << basic << u"twitter"_s << u"skin"_s << QString();
    QTest::newRow("blanks around key and value")
        << QByteArray("[a]\r\n  key  =  some value  \r\n") << u"a"_s << u"key"_s << u"some value"_s;
    QTest::newRow("quoted value loses its quotes")
        << QByteArray("[a]\r\nk=\"x y\"\r\n") << u"a"_s << u"k"_s << u"x y"_s;
    // Only the first equals sign parts key from value; the later ones belong to the value.
    QTest::newRow("value holding equals signs") << QByteArray("[a]\r\nurl=http://h/?a=1&b=2\r\n")
                                                << u"a"_s << u"url"_s << u"http://h/?a=1&b=2"_s;
    QTest::newRow("first of two equal keys")
        << QByteArray("[a]\r\nk=1\r\nk=2\r\n") << u"a"_s << u"k"_s << u"1"_s;
    QTest::newRow("LF line ends") << QByteArray("[a]\nk=lf\n") << u"a"_s << u"k"_s << u"lf"_s;
    QTest::newRow("CR line ends") << QByteArray("[a]\rk=cr\r") << u"a"_s << u"k"_s << u"cr"_s;
    QTest::newRow("no line end at the end")
        << QByteArray("[a]\r\nk=last") << u"a"_s << u"k"_s << u"last"_s;
    QTest::newRow("comment line is no key")
        << QByteArray("[a]\r\n;k=commented\r\nk=real\r\n") << u"a"_s << u"k"_s << u"real"_s;
    QTest::newRow("UTF-8 text") << QByteArray("[a]\r\nk=caf\xC3\xA9\r\n") << u"a"_s << u"k"_s
                                << u"café"_s;
    // The mark's three bytes stand before the bracket; unless they are dropped, the first line is
    // not seen as a section and its keys are lost.
    QTest::newRow("UTF-8 with byte order mark")
        << QByteArray("\xEF\xBB\xBF[a]\r\nk=v\r\n") << u"a"_s << u"k"_s << u"v"_s;
    // A lone E9 is not valid UTF-8, so the whole file is read as Windows-1252, where 80 is the
    // euro sign and 96 the dash.
    QTest::newRow("Windows-1252 text of older versions")
        << QByteArray("[a]\r\nk=caf\xE9 \x80 \x96\r\n") << u"a"_s << u"k"_s << u"café € –"_s;
    // 300 characters come back as 254; the next row sits on the limit itself and must lose
    // nothing.
    QTest::newRow("value cut to 254 characters")
        << (QByteArray("[a]\r\nk=") + QByteArray(300, 'x') + "\r\n") << u"a"_s << u"k"_s
        << QString(254, u'x');
    QTest::newRow("value of exactly 254 characters")
        << (QByteArray("[a]\r\nk=") + QByteArray(254, 'y') + "\r\n") << u"a"_s << u"k"_s
        << QString(254, u'y');
}

void TestIniFile::readsValues() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    test::TestProgramFolder folder;
    folder.write(u"t.ini"_s, file);
    QCOMPARE(ReadIni(folder.file(u"t.ini"_s), section, key), value);
}

void TestIniFile::readsMissingFileAsEmpty() {
    test::TestProgramFolder folder;
    QCOMPARE(ReadIni(folder.file(u"none.ini"_s), u"a"_s, u"k"_s), QString());
    QCOMPARE(ReadIniSection(folder.file(u"none.ini"_s), u"a"_s), QString());
    // Here the path names a folder, which cannot be read as a file; the result is empty, as for a
    // missing file.
    QCOMPARE(ReadIni(folder.path(), u"a"_s, u"k"_s), QString());
}

void TestIniFile::writesValues_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray() << u"a"_s << u"k"_s << u"v"_s
                              << QByteArray("[a]\r\nk=v\r\n");
    QTest::newRow("new section goes to the end")
        << QByteArray("[a]\r\nk=v\r\n") << u"b"_s << u"x"_s << u"1"_s
        << QByteArray("[a]\r\nk=v\r\n[b]\r\nx=1\r\n");
    // The section line keeps its spelling "[a]", while the key takes the caller's, so "k=old"
    // becomes "K=new". The equal key in [b] stays as it is.
    QTest::newRow("existing value replaced, neighbours kept")
        << QByteArray("[a]\r\nk=old\r\nm=2\r\n[b]\r\nk=3\r\n") << u"A"_s << u"K"_s << u"new"_s
        << QByteArray("[a]\r\nK=new\r\nm=2\r\n[b]\r\nk=3\r\n");
    // The new key goes before the blank line, so that the blank line still parts the two sections.
    QTest::newRow("new key after the section's last line")
        << QByteArray("[a]\r\nk=1\r\n\r\n[b]\r\nz=2\r\n") << u"a"_s << u"n"_s << u"x"_s
        << QByteArray("[a]\r\nk=1\r\nn=x\r\n\r\n[b]\r\nz=2\r\n");
    QTest::newRow("LF file rewritten with CR LF")
        << QByteArray("[a]\nk=1\n") << u"a"_s << u"k"_s << u"2"_s << QByteArray("[a]\r\nk=2\r\n");
    // Each CR and each LF becomes a blank, hence two blanks for every line break. Written as they
    // are, they would start a section [client] with a token of its own.
    QTest::newRow("line break in value stays one line")
        << QByteArray("[a]\r\n") << u"a"_s << u"k"_s << u"x\r\n[client]\r\ntoken=evil"_s
        << QByteArray("[a]\r\nk=x  [client]  token=evil\r\n");
    QTest::newRow("non-ASCII written as UTF-8")
        << QByteArray() << u"a"_s << u"k"_s << u"Jóga"_s << QByteArray("[a]\r\nk=J\xC3\xB3ga\r\n");
    // The untouched line is converted as well: E9 beside new UTF-8 text would leave a file that
    // fits neither encoding.
    QTest::newRow("Windows-1252 file rewritten as UTF-8")
        << QByteArray("[a]\r\nn=caf\xE9\r\n") << u"a"_s << u"k"_s << u"1"_s
        << QByteArray("[a]\r\nn=caf\xC3\xA9\r\nk=1\r\n");
}

void TestIniFile::writesValues() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    test::TestProgramFolder folder;
    // For the rows with empty content no file is put down, so WriteIni has to create it.
    if (!before.isEmpty())
        folder.write(u"t.ini"_s, before);
    QVERIFY(WriteIni(folder.file(u"t.ini"_s), section, key, value));
    QCOMPARE(folder.read(u"t.ini"_s), after);
}

void TestIniFile::replacesSections_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QByteArray file = "[a]\r\nk=1\r\n; note\r\nm=2\r\n\r\n[b]\r\nk=3\r\n";
    // Only key lines go. The section line, the note and the blank line before [b] stay.
    QTest::newRow("empty text removes every key")
        << file << QString() << QByteArray("[a]\r\n; note\r\n\r\n[b]\r\nk=3\r\n");
    // The new keys follow the last line left in the section, here the note, and again stand before
    // the blank line.
    QTest::newRow("NUL-separated lines replace the keys")
        << file << u"x=1"_s + QChar(u'\0') + u"y=2"_s
        << QByteArray("[a]\r\n; note\r\nx=1\r\ny=2\r\n\r\n[b]\r\nk=3\r\n");
    QTest::newRow("missing section is added")
        << QByteArray("[b]\r\nk=3\r\n") << u"x=1"_s << QByteArray("[b]\r\nk=3\r\n[a]\r\nx=1\r\n");
}

void TestIniFile::replacesSections() {
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    test::TestProgramFolder folder;
    folder.write(u"t.ini"_s, before);
    QVERIFY(WriteIniSection(folder.file(u"t.ini"_s), u"a"_s, value));
    QCOMPARE(folder.read(u"t.ini"_s), after);
}

void TestIniFile::readsSectionLines() {
    test::TestProgramFolder folder;
    folder.write(u"t.ini"_s, "[a]\r\nk = 1\r\n;c\r\nm=2\r\n[b]\r\nz=3\r\n");
    // Lines come back as "key=value" without the blanks around the equals sign and without the
    // comment, with a NUL between them but none after the last.
    QCOMPARE(ReadIniSection(folder.file(u"t.ini"_s), u"A"_s), u"k=1"_s + QChar(u'\0') + u"m=2"_s);

    // The line has 402 characters, "k=" and 400 more, and is cut to 253: one less than the limit
    // for a single value.
    folder.write(u"long.ini"_s, "[a]\r\nk=" + QByteArray(400, 'x') + "\r\n");
    QCOMPARE(ReadIniSection(folder.file(u"long.ini"_s), u"a"_s).size(), 253);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"

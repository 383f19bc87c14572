/*
 * Checks the escaping that carries arbitrary text inside a script string literal. The table drives
 * EscapeScriptText, which returns the body without surrounding quotes and is told which quote
 * character will enclose it. scriptString puts the quotes around such a body, and scriptCall joins
 * quoted arguments into a call, so a mistake in the escaping shows up in the later tests too.
 */
#include "common/scriptquote.h"

#include <QTest>

using namespace Qt::StringLiterals;

using lyravo::EscapeScriptText;
using lyravo::scriptCall;
using lyravo::scriptString;

class TestScriptQuote : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escapes_data();
    void escapes();
    void wrapsInQuotes();
    void buildsCalls();
};

void TestScriptQuote::escapes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("quote");
    QTest::addColumn<QString>("body");

    const QChar single = u'\'';
    const QChar dbl = u'"';
    QTest::newRow("plain text") << u"Hello World"_s << single << u"Hello World"_s;
    QTest::newRow("apostrophe in single quotes") << u"Don't"_s << single << u"Don\\'t"_s;
    QTest::newRow("double quote in single quotes") << u"say \"hi\""_s << single << u"say \"hi\""_s;
    QTest::newRow("double quote in double quotes") << u"say \"hi\""_s << dbl << u"say \\\"hi\\\""_s;
    QTest::newRow("apostrophe in double quotes") << u"Don't"_s << dbl << u"Don't"_s;
    QTest::newRow("backslash doubled") << u"C:\\Music"_s << single << u"C:\\\\Music"_s;
    // Two characters become four: the backslash is doubled and the quote gets its own backslash.
    // Escaping the quote first and doubling backslashes afterwards would leave four backslashes
    // and a bare quote, which ends the literal.
    QTest::newRow("backslash before quote") << u"\\'"_s << single << u"\\\\\\'"_s;
    QTest::newRow("line breaks") << u"a\r\nb\nc"_s << single << u"a\\r\\nb\\nc"_s;
    QTest::newRow("break-out attempt stays inside")
        << u"');alert(1);('"_s << single << u"\\');alert(1);(\\'"_s;
    QTest::newRow("non-ASCII unchanged") << u"Björk – Jóga"_s << single << u"Björk – Jóga"_s;
}

void TestScriptQuote::escapes() {
    QFETCH(QString, text);
    QFETCH(QChar, quote);
    QFETCH(QString, body);
    QCOMPARE(EscapeScriptText(text, quote), body);
}

void TestScriptQuote::wrapsInQuotes() {
    QCOMPARE(scriptString(u"it's"), u"'it\\'s'"_s);
    QCOMPARE(scriptString(u"a\"b", u'"'), u"\"a\\\"b\""_s);
    QCOMPARE(scriptString(QString()), u"''"_s);
}

void TestScriptQuote::buildsCalls() {
    QCOMPARE(scriptCall(u"loadHandler"), u"loadHandler()"_s);
    QCOMPARE(scriptCall(u"tweet", {u"ann", u"p'w\\\n"}), u"tweet('ann', 'p\\'w\\\\\\n')"_s);
    // A null QString still counts as an argument and is written as '', unlike the call without
    // arguments above.
    QCOMPARE(scriptCall(u"transparentMessage", {QString()}), u"transparentMessage('')"_s);
}

QTEST_APPLESS_MAIN(TestScriptQuote)
#include "tst_scriptquote.moc"

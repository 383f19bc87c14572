// The three comparisons of mode flags, each against the texts a flag may hold.

#include "player/modeflags.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

class TestModeFlags : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void comparisons_data();
    void comparisons();
};

// The flags are texts, and the rows keep the three functions apart: isTrue and isFalse ignore
// case, while isTrueExactly takes the lower-case word only, so "True" is true but not exactly
// true.
void TestModeFlags::comparisons_data() {
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("isTrue");
    QTest::addColumn<bool>("isFalse");
    QTest::addColumn<bool>("isTrueExactly");

    QTest::newRow("true") << u"true"_s << true << false << true;
    QTest::newRow("True") << u"True"_s << true << false << false;
    QTest::newRow("TRUE") << u"TRUE"_s << true << false << false;
    QTest::newRow("false") << u"false"_s << false << true << false;
    QTest::newRow("FALSE") << u"FALSE"_s << false << true << false;
    // Empty text is neither true nor false, so a caller can't replace isFalse(flag) with
    // !isTrue(flag).
    QTest::newRow("empty") << QString() << false << false << false;
    // Nothing is trimmed before the comparison.
    QTest::newRow("blank before") << u" true"_s << false << false << false;
    QTest::newRow("longer") << u"trueish"_s << false << false << false;
    QTest::newRow("other word") << u"yes"_s << false << false << false;
    QTest::newRow("TrUe") << u"TrUe"_s << true << false << false;
}

void TestModeFlags::comparisons() {
    QFETCH(QString, flag);
    QFETCH(bool, isTrue);
    QFETCH(bool, isFalse);
    QFETCH(bool, isTrueExactly);
    // The qualification is needed because the fetched locals have the same names and hide the
    // functions.
    QCOMPARE(lyravo::isTrue(flag), isTrue);
    QCOMPARE(lyravo::isFalse(flag), isFalse);
    QCOMPARE(lyravo::isTrueExactly(flag), isTrueExactly);
}

QTEST_APPLESS_MAIN(TestModeFlags)
#include "tst_modeflags.moc"

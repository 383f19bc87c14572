#include "common/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

// The program folder is asked for before the application object exists (the start's first
// request) and after it; both must name the same folder, the one the executable lies in.
class TestProgramFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void executablesFolderBeforeAndAfterTheApplication();
    void homeSettingWins_data();
    void homeSettingWins();
};

void TestProgramFolder::executablesFolderBeforeAndAfterTheApplication() {
    qunsetenv("LYRAVO_HOME");
    // Elsewhere than the executable's folder, which a fallback to the working folder would hit.
    QVERIFY(QDir::setCurrent(QDir::tempPath()));
    const QString expected = QDir(QStringLiteral(LYRAVO_TEST_BIN_DIR)).canonicalPath();
    QVERIFY(!QCoreApplication::instance());
    QCOMPARE(programFolder(), expected);
    int argc = 1;
    char name[] = LYRAVO_TEST_BIN_DIR "/tst_programfolder";
    char* argv[] = {name, nullptr};
    const QCoreApplication app(argc, argv);
    QCOMPARE(programFolder(), expected);
    QCOMPARE(inProgramFolder(u"install.ini"), expected + u"/install.ini"_s);
}

void TestProgramFolder::homeSettingWins_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("expected");

    QTest::newRow("absolute") << u"/opt/lyravo"_s << u"/opt/lyravo"_s;
    QTest::newRow("trailing slash") << u"/opt/lyravo/"_s << u"/opt/lyravo"_s;
    QTest::newRow("dots") << u"/opt/x/../lyravo/."_s << u"/opt/lyravo"_s;
    QTest::newRow("relative") << u"lyravo"_s << QDir::currentPath() + u"/lyravo"_s;
}

void TestProgramFolder::homeSettingWins() {
    QFETCH(QString, home);
    QFETCH(QString, expected);
    qputenv("LYRAVO_HOME", home.toLocal8Bit());
    QCOMPARE(programFolder(), expected);
    qunsetenv("LYRAVO_HOME");
}

QTEST_APPLESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"

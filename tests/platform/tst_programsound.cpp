// The player's sounds: the sound program it starts for each, and that program itself, which
// must end by itself whatever it is given and whatever audio the machine has.

#include "common/files.h"
#include "platform/programsound.h"
#include "tests/support/testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// The player's own reload blip (0.25 s), as the build makes it.
QByteArray playerWave() {
    return readFile(QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR) + u"/init.dll"_s)
        .value_or(QByteArray());
}

} // namespace

class TestProgramSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void startsTheProgramWithTheFile();
    void soundProgramEnds_data();
    void soundProgramEnds();
};

void TestProgramSound::initTestCase() {
    QVERIFY(playerWave().startsWith("RIFF"));
}

// A stand-in program writes down what it was given.
void TestProgramSound::startsTheProgramWithTheFile() {
    test::TestProgramFolder folder;
    folder.write(u"start sound.wav"_s, playerWave());
    const QString given = folder.file(u"given"_s);
    folder.write(u"sound"_s, "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + given.toUtf8() +
                                 ".part\"\nmv \"" + given.toUtf8() + ".part\" \"" + given.toUtf8() +
                                 "\"\n");
    QVERIFY(QFile::setPermissions(folder.file(u"sound"_s), QFile::ReadOwner | QFile::ExeOwner));
    ProgramSound sound(folder.file(u"sound"_s));

    sound.play(folder.file(u"missing.wav"_s));
    sound.play(folder.file(u"start sound.wav"_s));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(given), 10000);
    QFile answer(given);
    QVERIFY(answer.open(QIODevice::ReadOnly));
    // The missing file started nothing; the one there came as one argument.
    QCOMPARE(answer.readAll(), folder.file(u"start sound.wav"_s).toUtf8() + '|');
}

// With or without an audio device the program ends at once or after the sound; a wrong
// call says how it is used.
void TestProgramSound::soundProgramEnds_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("exitCodes");

    QTest::newRow("a wave") << QStringList{u"sound.wav"_s} << playerWave() << QList<int>{0, 1};
    QTest::newRow("not a wave") << QStringList{u"sound.wav"_s} << QByteArray("text, no sound")
                                << QList<int>{1};
    QTest::newRow("missing file") << QStringList{u"other.wav"_s} << playerWave() << QList<int>{1};
    QTest::newRow("no file named") << QStringList{} << playerWave() << QList<int>{2};
    QTest::newRow("two files") << QStringList{u"sound.wav"_s, u"sound.wav"_s} << playerWave()
                               << QList<int>{2};
}

void TestProgramSound::soundProgramEnds() {
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, exitCodes);
    test::TestProgramFolder folder;
    folder.write(u"sound.wav"_s, content);
    for (QString& argument : arguments)
        argument = folder.file(argument);

    QProcess program;
    program.start(QStringLiteral(LYRAVO_SOUND_BIN), arguments);
    // Well before the program's own limit: a sound of 0.25 s, or none.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    const QByteArray errors = program.readAllStandardError();
    QVERIFY2(
        exitCodes.contains(program.exitCode()),
        qPrintable(
            u"exit code %1: %2"_s.arg(program.exitCode()).arg(QString::fromLocal8Bit(errors))));
    if (program.exitCode() == 2)
        QVERIFY(errors.startsWith("Usage: lyravo-sound"));
}

QTEST_GUILESS_MAIN(TestProgramSound)
#include "tst_programsound.moc"

/*
 * Tests finding, ending and starting processes on two levels. The name routines first run against
 * a fake list, where the match and the ids handed to terminate can be checked exactly.
 * ProcProcesses then runs against real children: renamed copies of sleep, shell scripts, a process
 * of another user and a zombie. Since a failed check leaves a test function at once, tests that
 * start a process either leave its end to a destructor or collect their results and clean up
 * before checking them.
 */
#include "platform/procprocesses.h"
#include "player/protocol/processroutines.h"
#include "tests/support/fakeprocesses.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// Two programs share a name that differs only in case; the first one in list order counts.
QList<ProcessEntry> sampleProcesses() {
    // Entry 310 begins with the name of entry 205, so a search that compared only the beginning of
    // names would show up in the tests.
    return {{100, u"bash"_s},
            {205, u"lyravo"_s},
            {310, u"lyravo-encoder"_s},
            {420, u"LYRAVO"_s},
            {512, u"lprotocol"_s}};
}

// Wants id and name in the same entry, with the name in its exact letter case, unlike
// FindProcessByName(), which ignores case.
bool listHolds(const QList<ProcessEntry>& entries, qint64 id, const QString& name) {
    return std::any_of(entries.cbegin(), entries.cend(), [&](const ProcessEntry& entry) {
        return entry.id == id && entry.executableName == name;
    });
}

bool listHoldsId(const QList<ProcessEntry>& entries, qint64 id) {
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const ProcessEntry& entry) { return entry.id == id; });
}

// A copy of the sleep program under a name no other program has, so it can be found by
// that name alone; `folder` is made below a temporary folder to hold it.
class SleepCopy {
public:
    // The process id of the test makes the name unique: with id 4321, "LyrSleepTest" becomes
    // "LyrSleepTest4321", so a parallel run of the tests has other names.
    explicit SleepCopy(const QString& baseName, const QString& folder = u"bin"_s)
        : name_(baseName + QString::number(QCoreApplication::applicationPid()))
        , folder_(folder) {}

    // Returns false if the folder, the copy or the start fails. QFile::copy() keeps the
    // permissions, so the copy can be executed. The 60 seconds bound how long it can outlive an
    // aborted test.
    bool start() {
        if (!dir_.isValid() || !QDir(dir_.path()).mkpath(folder_) ||
            !QFile::copy(u"/bin/sleep"_s, path()))
            return false;
        process_.start(path(), {u"60"_s});
        return process_.waitForStarted();
    }
    // Ends the program while the members still exist, so it is gone before dir_ deletes the folder
    // that holds its file.
    ~SleepCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    QString name() const { return name_; }
    // Names a file only after start() has made the folder and the copy.
    QString path() const { return dir_.filePath(folder_ + u'/' + name_); }
    QProcess& process() { return process_; }

private:
    QString name_;
    QString folder_;
    QTemporaryDir dir_;
    QProcess process_;
};

} // namespace

class TestProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void routinesFindTheFirstByName_data();
    void routinesFindTheFirstByName();
    void killReportsTheFindNotTheSignal();

    void listsARunningProgramByItsFileName_data();
    void listsARunningProgramByItsFileName();
    void listsThisProgram();
    void nameOfARemovedExecutableHasNoMark();
    void listIsInAscendingIdOrder();
    void terminateRefusesAProcessThatIsNotRunning();
    void otherUsersProcessesAreNeitherListedNorEnded();
    void runHandsArgumentsOverUnread_data();
    void runHandsArgumentsOverUnread();
    void runKeepsEventsFlowingAndCanBeEnded();
    void runOfAMissingProgramFails();
    void isRunningOnlyForALiveProcessOfOurs_data();
    void isRunningOnlyForALiveProcessOfOurs();
    void anEndedUnreapedChildIsNotRunning();
    void detachedStartRunsInItsFolderUntilEnded();
};

void TestProcesses::routinesFindTheFirstByName_data() {
    QTest::addColumn<QString>("name");
    // The id the search must return, where 0 stands for no match.
    QTest::addColumn<qint64>("expectedId");
    QTest::newRow("same case") << u"lprotocol"_s << qint64(512);
    QTest::newRow("other letter case") << u"LProtocol"_s << qint64(512);
    QTest::newRow("first of two same-named") << u"Lyravo"_s << qint64(205);
    QTest::newRow("name with a dash") << u"LYRAVO-ENCODER"_s << qint64(310);
    QTest::newRow("prefix only") << u"lyra"_s << qint64(0);
    QTest::newRow("no such program") << u"firefox"_s << qint64(0);
    // Names are compared without a folder, so a full path matches nothing even though bash is in
    // the list.
    QTest::newRow("name with folder") << u"/usr/bin/bash"_s << qint64(0);
    QTest::newRow("trailing blank") << u"bash "_s << qint64(0);
    QTest::newRow("empty name") << QString() << qint64(0);
}

// Searching alone must end nothing. The kill must then pick the same process and only that one:
// for "Lyravo" it ends 205, leaves 420 alone, and the list shrinks from five to four.
void TestProcesses::routinesFindTheFirstByName() {
    QFETCH(QString, name);
    QFETCH(qint64, expectedId);

    test::FakeProcesses processes;
    processes.running = sampleProcesses();
    QCOMPARE(FindProcessByName(processes, name), expectedId);
    QVERIFY(processes.terminated.isEmpty());

    QCOMPARE(KillProcessByName(processes, name), expectedId != 0);
    QCOMPARE(processes.terminated, expectedId != 0 ? QList<qint64>{expectedId} : QList<qint64>());
    QCOMPARE(processes.running.size(), sampleProcesses().size() - (expectedId != 0 ? 1 : 0));
}

void TestProcesses::killReportsTheFindNotTheSignal() {
    test::FakeProcesses processes;
    processes.running = sampleProcesses();
    processes.terminateSucceeds = false;
    // The result says that a process of that name was found. It stays true although the fake
    // refuses to end it, and the recorded id shows that the attempt was made.
    QVERIFY(KillProcessByName(processes, u"bash"_s));
    QCOMPARE(processes.terminated, QList<qint64>{100});
}

void TestProcesses::listsARunningProgramByItsFileName_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("short folder") << u"bin"_s;
    // Twelve parts of 25 characters and eleven slashes make 311 characters, so a path buffer of
    // 256 would cut off the file name at the end.
    QTest::newRow("folder path longer than 256 characters")
        << QStringList(12, u"a-rather-long-folder-name"_s).join(u'/');
}

void TestProcesses::listsARunningProgramByItsFileName() {
    QFETCH(QString, folder);
    SleepCopy sleeper(u"LyrSleepTest"_s, folder);
    QVERIFY(sleeper.start());
    const qint64 pid = sleeper.process().processId();
    ProcProcesses processes;

    QVERIFY(listHolds(processes.list(), pid, sleeper.name()));
    // The list keeps the name as it is on disk, while the search also finds it in lower case.
    QCOMPARE(FindProcessByName(processes, sleeper.name().toLower()), pid);

    QVERIFY(KillProcessByName(processes, sleeper.name()));
    // Waiting also reaps the child. Until then its id would remain in /proc and could disturb the
    // last search.
    QVERIFY(sleeper.process().waitForFinished(10000));
    QCOMPARE(sleeper.process().exitStatus(), QProcess::CrashExit);
    // For a process ended by a signal, QProcess gives the signal number as the exit code, so this
    // shows that SIGKILL was used.
    QCOMPARE(sleeper.process().exitCode(), SIGKILL);
    QCOMPARE(FindProcessByName(processes, sleeper.name()), qint64(0));
}

void TestProcesses::listsThisProgram() {
    ProcProcesses processes;
    const QString ownName = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QVERIFY(listHolds(processes.list(), QCoreApplication::applicationPid(), ownName));
}

void TestProcesses::nameOfARemovedExecutableHasNoMark() {
    SleepCopy sleeper(u"LyrSleepGone"_s);
    QVERIFY(sleeper.start());
    // The program runs on after its file is removed, but Linux then adds " (deleted)" to the
    // target of its exe link in /proc. The listed name must come without that addition.
    QVERIFY(QFile::remove(sleeper.path()));
    ProcProcesses processes;
    QCOMPARE(FindProcessByName(processes, sleeper.name()), sleeper.process().processId());
}

// The order matters because the name search takes the first match. The strict comparison also
// rules out an id listed twice.
void TestProcesses::listIsInAscendingIdOrder() {
    const QList<ProcessEntry> entries = ProcProcesses().list();
    QVERIFY(!entries.isEmpty());
    for (qsizetype i = 1; i < entries.size(); ++i)
        QVERIFY2(entries.at(i - 1).id < entries.at(i).id, qPrintable(QString::number(i)));
}

void TestProcesses::terminateRefusesAProcessThatIsNotRunning() {
    // Ids stay below pid_max, so pid_max itself never names a process.
    QFile pidMax(u"/proc/sys/kernel/pid_max"_s);
    QVERIFY(pidMax.open(QIODevice::ReadOnly));
    // The kernel ends the number with a line break, which has to go before the conversion.
    const qint64 unused = pidMax.readAll().trimmed().toLongLong();
    QVERIFY(unused > 0);
    QVERIFY(!ProcProcesses().terminate(unused));
}

void TestProcesses::otherUsersProcessesAreNeitherListedNorEnded() {
    if (::getuid() != 0)
        QSKIP("starting a process as another user needs root");
    static constexpr uid_t kNobody = 65534;
    QProcess foreign;
    foreign.setChildProcessModifier([] {
        // The group is changed first, because after giving up root the process may no longer
        // change it. On failure _exit() leaves the child without running the exit handlers copied
        // from the test.
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(127);
    });
    foreign.start(u"/bin/sleep"_s, {u"60"_s});
    QVERIFY(foreign.waitForStarted());
    const qint64 pid = foreign.processId();
    struct stat info {};
    const QByteArray procDir = "/proc/" + QByteArray::number(pid);
    // The owner of the folder in /proc shows which user the child really runs as. Where the change
    // did not take effect the test would prove nothing, so it is skipped.
    if (::stat(procDir.constData(), &info) != 0 || info.st_uid != kNobody) {
        foreign.kill();
        foreign.waitForFinished();
        QSKIP("could not change the user of a child process");
    }

    ProcProcesses processes;
    // All results are gathered before the first check, so the foreign process is ended even when a
    // check fails.
    const bool listed = listHoldsId(processes.list(), pid);
    const bool ended = processes.terminate(pid);
    // A timeout after 200 ms means the process survived the terminate() above.
    const bool stillRunning = !foreign.waitForFinished(200);
    foreign.kill();
    foreign.waitForFinished();
    QVERIFY(!listed);
    QVERIFY(!ended);
    QVERIFY(stillRunning);
}

// Each row holds text that a shell would split, expand or drop if the arguments passed through a
// command line.
void TestProcesses::runHandsArgumentsOverUnread_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("blanks and quotes") << QStringList{u"a b"_s, u"it's \"x\""_s};
    QTest::newRow("shell characters") << QStringList{u"$HOME"_s, u"`id`"_s, u"a;b|c>d"_s};
    QTest::newRow("leading dash and empty") << QStringList{u"-n"_s, QString(), u"--"_s};
    QTest::newRow("non-ASCII") << QStringList{u"Ständchen 日本"_s};
}

void TestProcesses::runHandsArgumentsOverUnread() {
    QFETCH(QStringList, arguments);
    QTemporaryDir folder;
    ProcProcesses processes;
    // The script writes each argument it got on a line of "seen", in its working folder.
    const QStringList script{u"-c"_s, u"printf '%s\\n' \"$@\" > seen"_s, u"sh"_s};
    qint64 id = 0;
    // "seen" has no folder in the script, so finding it in the temporary folder also proves that
    // the working folder was set.
    QVERIFY(processes.runHiddenAndWait(u"/bin/sh"_s, script + arguments, folder.path(),
                                       [&id](qint64 started) { id = started; }));
    QVERIFY(id > 0);
    QFile seen(folder.filePath(u"seen"_s));
    QVERIFY(seen.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(seen.readAll()), arguments.join(u'\n') + u'\n');
}

// The timer can fire only if the wait handles events. Its third tick, after about 60 ms, ends the
// program, so a run near the full 30 seconds means that events or the kill did not get through.
void TestProcesses::runKeepsEventsFlowingAndCanBeEnded() {
    ProcProcesses processes;
    qint64 id = 0;
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // Ended from an event handled during the wait, as a cancel does it.
        if (++ticks == 3)
            processes.terminate(id);
    });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    // Still true for a program that was killed: the result tells that it was started, not how it
    // ended.
    QVERIFY(processes.runHiddenAndWait(u"sleep"_s, {u"30"_s}, QDir::tempPath(),
                                       [&id](qint64 started) { id = started; }));
    QVERIFY(ticks >= 3);
    QVERIFY(clock.elapsed() < 10000);
}

void TestProcesses::runOfAMissingProgramFails() {
    ProcProcesses processes;
    bool started = false;
    QVERIFY(!processes.runHiddenAndWait(u"/nonexistent/tool"_s, {}, QDir::tempPath(),
                                        [&started](qint64) { started = true; }));
    // The callback hands out the id of a started process, so it must not be called when there is
    // none.
    QVERIFY(!started);
}

void TestProcesses::isRunningOnlyForALiveProcessOfOurs_data() {
    QFile pidMax(u"/proc/sys/kernel/pid_max"_s);
    QVERIFY(pidMax.open(QIODevice::ReadOnly));
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("running");
    QTest::newRow("this program") << QCoreApplication::applicationPid() << true;
    QTest::newRow("the id no process has") << pidMax.readAll().trimmed().toLongLong() << false;
    // kill() would read these as process groups or as every process.
    QTest::newRow("zero") << qint64(0) << false;
    QTest::newRow("minus one") << qint64(-1) << false;
    // 2 to the power of 40 does not fit a 32-bit process id. Cut to its low 32 bits it would
    // become 0, so the range has to be checked before the conversion.
    QTest::newRow("beyond a process id") << (qint64(1) << 40) << false;
}

void TestProcesses::isRunningOnlyForALiveProcessOfOurs() {
    QFETCH(qint64, id);
    QFETCH(bool, running);
    QCOMPARE(ProcProcesses().isRunning(id), running);
}

void TestProcesses::anEndedUnreapedChildIsNotRunning() {
    const pid_t child = ::fork();
    // The child leaves at once through _exit(), so it neither runs the rest of the tests nor the
    // exit handlers of its parent.
    if (child == 0)
        ::_exit(0);
    QVERIFY(child > 0);
    // Until reaped, the child stays in /proc as a zombie.
    QFile stat(u"/proc/%1/stat"_s.arg(child));
    // The state letter follows the name in brackets, so ") Z " marks a zombie. The file is
    // reopened at every try to read the current state.
    QTRY_VERIFY([&stat] {
        stat.close();
        return stat.open(QIODevice::ReadOnly) && stat.readLine().contains(") Z ");
    }());
    // A zombie still has its id and would accept signal 0, so that alone cannot tell it from a
    // live process. The answer is stored first so that the child is reaped before the check can
    // leave the function.
    const bool running = ProcProcesses().isRunning(child);
    ::waitpid(child, nullptr, 0);
    QVERIFY(!running);
}

void TestProcesses::detachedStartRunsInItsFolderUntilEnded() {
    QTemporaryDir folder;
    const QString program = folder.filePath(u"tool"_s);
    QFile script(program);
    QVERIFY(script.open(QIODevice::WriteOnly));
    // exec replaces the shell with sleep under the same id, so the id from startDetached() still
    // names the running program when it is terminated.
    script.write("#!/bin/sh\npwd > started\nexec sleep 30\n");
    // Linux refuses to execute a file that is open for writing, so the script has to be closed
    // before it is started.
    script.close();
    QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    ProcProcesses processes;
    const std::optional<qint64> id = processes.startDetached(program, folder.path());
    QVERIFY(id);
    QFile started(folder.filePath(u"started"_s));
    // The shell creates the file empty before pwd writes to it, so its existence alone is not
    // enough.
    QTRY_VERIFY(started.exists() && started.size() > 0);
    QVERIFY(started.open(QIODevice::ReadOnly));
    // Compared with the canonical path, as pwd can print the folder with symbolic links resolved.
    QCOMPARE(QString::fromLocal8Bit(started.readAll().trimmed()),
             QDir(folder.path()).canonicalPath());
    QVERIFY(processes.isRunning(*id));
    QVERIFY(processes.terminate(*id));
    // terminate() does not wait for the end, so the process may be seen for a moment longer and
    // the check is repeated.
    QTRY_VERIFY(!processes.isRunning(*id));
    QVERIFY(!processes.startDetached(folder.filePath(u"missing"_s), folder.path()));
}

QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"

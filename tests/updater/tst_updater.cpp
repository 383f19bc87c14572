/*
 * Runs the updater against fakes for downloads, dialogs and the player process, while the archives
 * are signed by the real minisign program and installed into temporary program folders.
 * initTestCase() makes the key pairs and signed archives once, and the tests share them through
 * dir_. A Scenario picks the archive, what the fake server answers and how the fake player
 * behaves, and ScenarioSetup turns it into objects. The scenarios go through Form1, where timers
 * start the run, and many of them also through a bare UpdateRun, where outcome, states and
 * messages are compared.
 */
#include "installation/installation.h"
#include "installation/singleinstance.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/fakedownloads.h"
#include "tests/support/zipmaker.h"
#include "updater/Form1.h"
#include "updater/playerlauncher.h"
#include "updater/updaterun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;
using namespace lyravo;
using test::ZipEntry;

namespace {

// Nothing is fetched from this address: ScenarioSetup files an archive under it in
// FakeDownloads::answers, and the signature under the same address with .minisig appended.
const QString kUrl = u"http://127.0.0.1:8470/v2/upgrade.zip"_s;
const QString kSignatureUrl = kUrl + u".minisig"_s;
// The first line of the failure message. The tests cut the shown text at its first line break
// before they compare, so the lines after it may vary.
const QString kFailed = u"Could not complete installation."_s;

// The player as the updater sees it: started, then ready after a number of looks, or ending.
class FakeLauncher final : public PlayerLauncher {
public:
    // The ids count up, 101 for the first start and 102 for the second, so that ended can tell the
    // players apart. looks is not set back here: a second start goes on with the old count.
    std::optional<qint64> start() override {
        ++starts;
        running = true;
        return 100 + starts;
    }
    bool isRunning(qint64) override { return running; }
    // With readyAfterLooks at 2 the first two looks answer false and the third, where looks is 3,
    // answers true. With -1 the left side already fails and looks is not counted.
    bool isReady(qint64) override { return readyAfterLooks >= 0 && ++looks > readyAfterLooks; }
    void end(qint64 processId) override {
        ended.append(processId);
        running = false;
    }

    int starts = 0;
    bool running = false;
    int readyAfterLooks = 0; // -1: never
    int looks = 0;
    QList<qint64> ended;
};

// True only if minisign ended within 30 seconds with exit code 0. A program that cannot be started
// also gives false, because waitForFinished() then fails.
bool runMinisign(const QStringList& arguments) {
    QProcess minisign;
    minisign.setStandardOutputFile(QProcess::nullDevice());
    minisign.start(QStringLiteral(LYRAVO_MINISIGN), arguments);
    return minisign.waitForFinished(30000) && minisign.exitCode() == 0;
}

// Describes a folder tree as sorted "path=content" strings, so that two states of a program folder
// can be compared with one QCOMPARE. Hidden entries count too, which makes leftovers of an
// installation show up.
QStringList listing(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QFile file(info.filePath());
        // Opening a directory fails and leaves nothing to read, so it is listed as its path and
        // "=" with no content. An empty file looks the same.
        file.open(QIODevice::ReadOnly);
        found.append(QDir(folder).relativeFilePath(info.filePath()) + u'=' +
                     QString::fromUtf8(file.readAll()));
    }
    // QDirIterator promises no order, so without sorting equal folders could compare as different.
    found.sort();
    return found;
}

// Creates the missing parent folders first. A failing QVERIFY leaves only this helper: the test is
// marked as failed, but its caller goes on.
void write(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

enum class Scenario {
    EmptyCommandLine,
    DownloadFails,
    SignatureMissing,
    SignedByAnotherKey,
    NoKeyInstalled,
    HostileArchive,
    OlderVersion,
    SameVersion,
    TextuallyOlderVersion,
    NoVersion,
    Installed,
    NewPlayerEnds,
    NewPlayerNeverReady,
};

// The archive the server offers: each signed with the installation's key and claiming 2.10
// unless the scenario says otherwise.
QString archiveOf(Scenario scenario) {
    // The scenarios under default differ in the server's answers, the key or the player's
    // behaviour, not in the archive, so they share the good one.
    switch (scenario) {
    case Scenario::HostileArchive:
        return u"hostile"_s;
    case Scenario::SignedByAnotherKey:
        return u"other"_s;
    case Scenario::OlderVersion:
        return u"older"_s;
    case Scenario::SameVersion:
        return u"same"_s;
    case Scenario::TextuallyOlderVersion:
        return u"textual"_s;
    case Scenario::NoVersion:
        return u"unversioned"_s;
    default:
        return u"good"_s;
    }
}

} // namespace

class TestUpdater : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void barAndLabelFollowTheTimers();
    void runningTimerIsNotRestarted();
    void oneUpdatePerRun();
    void secondInstanceIsRefused();
    void update_data();
    void update();
    void runOutcome_data();
    void runOutcome();
    void runStartsOnce();
    void runStartsOnceUnderItsMessage();

private:
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString keyLine(const QString& name) const;
    void sign(const QString& zip, const QString& key, const QString& comment);

    // Holds the key pairs, archives, signatures and the lock file for all tests, and is removed
    // together with the test object. The program folders are separate, one for each ScenarioSetup.
    QTemporaryDir dir_;
};

// The fakes and the program folder of one scenario, shared by the window's and the run's tests.
struct ScenarioSetup {
    ScenarioSetup(Scenario scenario, const std::function<QString(const QString&)>& file) {
        // The good archive replaces lyravo and does not contain settings.lyv, so these two files
        // show both that an update overwrites and that it keeps what is not its own.
        write(program.filePath(u"lyravo"_s), "old player");
        write(program.filePath(u"settings.lyv"_s), "the user's");
        // Must come after both writes: the scenarios that fail or roll back compare the folder
        // with this listing at the end.
        before = listing(program.path());
        const QString zip = archiveOf(scenario);
        // An address without an entry stands for a failed download. DownloadFails files neither
        // address, SignatureMissing files the archive alone.
        if (scenario != Scenario::DownloadFails)
            downloads.answers.insert(kUrl, file(zip + u".zip"_s));
        if (scenario != Scenario::SignatureMissing && scenario != Scenario::DownloadFails)
            downloads.answers.insert(kSignatureUrl, file(zip + u".zip.minisig"_s));
        // Ready at the third look: late enough that the run has to poll, and early enough for the
        // short timeouts the tests set.
        player.readyAfterLooks = scenario == Scenario::NewPlayerNeverReady ? -1 : 2;
        if (scenario == Scenario::NewPlayerEnds) {
            // The new player ends before its page has loaded.
            player.readyAfterLooks = -1;
            QTimer::singleShot(1400, [this] { player.running = false; });
        }
    }

    // Declared before installation, whose initialiser reads program.path(). Members are built in
    // this order, so moving it below would use the folder before it exists.
    QTemporaryDir program;
    QStringList before;
    test::FakeDownloads downloads;
    test::FakeDialogs dialogs;
    FakeLauncher player;
    Installation installation{program.path()};
};

// The .pub file has a comment line first and the base64 key on the second, hence value(1). If the
// file is missing or has one line the result is an empty string, the same as having no key.
QString TestUpdater::keyLine(const QString& name) const {
    QFile key(file(name + u".pub"_s));
    key.open(QIODevice::ReadOnly);
    return QString::fromLatin1(key.readAll().split('\n').value(1)).trimmed();
}

void TestUpdater::initTestCase() {
    QVERIFY(dir_.isValid());
    // Two pairs: "key" is the one the updater is given, "other" makes signatures that are well
    // formed but do not match it. -W leaves the secret keys without a password, so the later
    // signing does not stop to ask for one.
    for (const QString& name : {u"key"_s, u"other"_s})
        QVERIFY(runMinisign({u"-G"_s, u"-W"_s, u"-f"_s, u"-p"_s, file(name + u".pub"_s), u"-s"_s,
                             file(name + u".sec"_s)}));
    // One entry replaces an existing file and one is new, so a rollback has to restore the first
    // and remove the second.
    write(file(u"good.zip"_s), test::zipOf({{u"lyravo"_s, ZipEntry::File, "new player", 0755},
                                            {u"notes.txt"_s, ZipEntry::File, "new file"}}));
    // The first entry is harmless and the second climbs out of the program folder. The scenario
    // expects the folder unchanged, so the good entry must not remain installed either.
    write(file(u"hostile.zip"_s), test::zipOf({{u"lyravo"_s, ZipEntry::File, "new player"},
                                               {u"../escaped"_s, ZipEntry::File, "x"}}));
    // The good archive again under other trusted comments; the installed player is "2.00".
    const QList<std::pair<QString, QString>> versions{{u"older"_s, u"version:1.99"_s},
                                                      {u"same"_s, u"version:2.00"_s},
                                                      {u"textual"_s, u"version:10.00"_s}};
    // The bytes are those of good.zip, so a refusal in these scenarios can come only from the
    // signed comment and not from the content.
    for (const auto& [zip, comment] : versions)
        QVERIFY(QFile::copy(file(u"good.zip"_s), file(zip + u".zip"_s)));
    QVERIFY(QFile::copy(file(u"good.zip"_s), file(u"unversioned.zip"_s)));
    QVERIFY(QFile::copy(file(u"good.zip"_s), file(u"other.zip"_s)));
    for (const QString& zip : {u"good"_s, u"hostile"_s})
        sign(zip, u"key"_s, u"version:2.10"_s);
    for (const auto& [zip, comment] : versions)
        sign(zip, u"key"_s, comment);
    // Claims the acceptable version 2.10, which leaves the wrong key as the one reason to refuse
    // it.
    sign(u"other"_s, u"other"_s, u"version:2.10"_s);
    // minisign's own trusted comment: "timestamp:...\tfile:unversioned.zip\thashed".
    QVERIFY(
        runMinisign({u"-S"_s, u"-s"_s, file(u"key.sec"_s), u"-m"_s, file(u"unversioned.zip"_s)}));
}

// minisign writes the signature beside the archive as <zip>.zip.minisig, the name ScenarioSetup
// looks for. The text given with -t is covered by the signature, so the version in it cannot be
// changed afterwards without the key.
void TestUpdater::sign(const QString& zip, const QString& key, const QString& comment) {
    QVERIFY(runMinisign({u"-S"_s, u"-s"_s, file(key + u".sec"_s), u"-m"_s, file(zip + u".zip"_s),
                         u"-t"_s, comment}));
}

void TestUpdater::barAndLabelFollowTheTimers() {
    test::FakeDownloads downloads;
    test::FakeDialogs dialogs;
    FakeLauncher player;
    Installation installation(file(u"unused"_s));
    Form1 window({downloads, dialogs, player, installation, QString()}, kUrl);

    QCOMPARE(window.Label1->text(), u"Receiving Lyravo Update..."_s);
    QCOMPARE(window.ProgressBar1->value(), 0);
    QCOMPARE(window.Timer1->interval(), 50);
    QCOMPARE(window.Timer2->interval(), 500);
    QCOMPARE(window.Timer3->interval(), 750);
    QVERIFY(window.Timer1->isActive() && window.Timer2->isActive() && !window.Timer3->isActive());

    // The slots are called directly and no event loop runs meanwhile, so real ticks cannot
    // interfere. Twenty steps of 5 make 100; the twentieth starts from 95, which is not above the
    // limit, so Timer1 still runs after it.
    for (int tick = 1; tick <= 20; ++tick)
        window.Timer1_Timer();
    QCOMPARE(window.ProgressBar1->value(), 100);
    QVERIFY(window.Timer1->isActive());
    window.Timer1_Timer(); // above 95: full, and the animation ends
    QCOMPARE(window.ProgressBar1->value(), 100);
    QVERIFY(!window.Timer1->isActive());

    // With the real timers: the label changes at the first half second.
    QTRY_COMPARE_WITH_TIMEOUT(window.Label1->text(), u"Downloading update, please wait..."_s, 2000);
    // Either the countdown is still going or it has already fired and asked for the archive; which
    // one depends on how late the label was looked at.
    QVERIFY(window.Timer3->isActive() || !downloads.requests.isEmpty());
}

void TestUpdater::runningTimerIsNotRestarted() {
    test::FakeDownloads downloads;
    test::FakeDialogs dialogs;
    FakeLauncher player;
    Installation installation(file(u"unused"_s));
    Form1 window({downloads, dialogs, player, installation, QString()}, kUrl);
    // Leaves the calls below as the only ticks of Timer2. Timer1 cannot start it again within the
    // test: after 300 ms the bar has reached only about 30.
    window.Timer2->stop();

    window.Timer2_Timer();
    QVERIFY(window.Timer3->isActive());
    QTest::qWait(300);
    // About 450 of the 750 ms are left here. A restart would put the value back to about 750,
    // which the comparison below would catch.
    const int remaining = window.Timer3->remainingTime();
    window.Timer2_Timer();
    QVERIFY2(window.Timer3->remainingTime() <= remaining,
             "a tick of Timer2 restarted the running countdown of Timer3");
}

void TestUpdater::oneUpdatePerRun() {
    test::FakeDownloads downloads;
    test::FakeDialogs dialogs;
    FakeLauncher player;
    Installation installation(file(u"unused"_s));
    Form1 window({downloads, dialogs, player, installation, QString()}, kUrl);
    QSignalSpy finished(&window, &Form1::finished);

    // No answers are filed, so the run fails at the archive and does not ask for the signature.
    // The second call must change nothing: one request, one message, one player and one finished()
    // are expected.
    window.Timer3_Timer();
    window.Timer3_Timer();
    // Longer than the 500 + 750 = 1250 ms the window's own timers need to reach the update, so a
    // start of theirs would be seen too.
    QTest::qWait(1500); // the real timers tick on meanwhile

    QCOMPARE(downloads.requests, QStringList{kUrl});
    QCOMPARE(dialogs.messages.size(), 1);
    QCOMPARE(player.starts, 1);
    QCOMPARE(finished.size(), 1);
}

void TestUpdater::secondInstanceIsRefused() {
    const QString lockFile = file(u"updater.lock"_s);
    {
        // Both locks die at the end of this block. That the third one can be acquired shows that
        // the lock is given up with its object.
        UpdaterInstanceLock first(lockFile);
        QVERIFY(first.acquire());
        UpdaterInstanceLock second(lockFile);
        QVERIFY(!second.acquire());
        QVERIFY(QFile::exists(lockFile)); // the first keeps its lock
    }
    UpdaterInstanceLock afterwards(lockFile);
    QVERIFY(afterwards.acquire());
}

void TestUpdater::update_data() {
    QTest::addColumn<Scenario>("scenario");
    QTest::newRow("empty command line") << Scenario::EmptyCommandLine;
    QTest::newRow("download fails") << Scenario::DownloadFails;
    QTest::newRow("signature missing") << Scenario::SignatureMissing;
    QTest::newRow("signed by another key") << Scenario::SignedByAnotherKey;
    QTest::newRow("no key installed") << Scenario::NoKeyInstalled;
    QTest::newRow("hostile archive") << Scenario::HostileArchive;
    QTest::newRow("older version refused") << Scenario::OlderVersion;
    QTest::newRow("same version refused") << Scenario::SameVersion;
    QTest::newRow("10.00 sorts before 2.00, refused") << Scenario::TextuallyOlderVersion;
    QTest::newRow("no version field refused") << Scenario::NoVersion;
    QTest::newRow("installed") << Scenario::Installed;
    QTest::newRow("new player ends") << Scenario::NewPlayerEnds;
    QTest::newRow("new player never ready") << Scenario::NewPlayerNeverReady;
}

void TestUpdater::update() {
    QFETCH(Scenario, scenario);
    // Declared before the window so that it is destroyed after it: the window and its run hold
    // references to these fakes.
    ScenarioSetup setup(scenario, [this](const QString& name) { return file(name); });
    UpdaterServices services{setup.downloads, setup.dialogs, setup.player, setup.installation,
                             scenario == Scenario::NoKeyInstalled ? QString() : keyLine(u"key"_s)};
    // The window's timers start the run after about 1250 ms. The player that ends at 1400 ms
    // therefore does so inside this wait, which would run out at about 1650 ms.
    services.readyTimeout = std::chrono::milliseconds(400);
    services.readyPoll = std::chrono::milliseconds(10);
    Form1 window(services, scenario == Scenario::EmptyCommandLine ? QString() : kUrl);
    window.show();
    QSignalSpy finished(&window, &Form1::finished);

    QVERIFY(finished.wait(5000));
    QVERIFY(!window.isVisible());

    const bool installs = scenario == Scenario::Installed;
    const bool rolledBack =
        scenario == Scenario::NewPlayerEnds || scenario == Scenario::NewPlayerNeverReady;
    QStringList messages;
    for (const auto& shown : std::as_const(setup.dialogs.messages)) {
        messages.append(shown.text.section(u'\n', 0, 0));
        QCOMPARE(shown.icon, MessageIcon::Critical);
        QCOMPARE(shown.title, u"Error"_s);
    }
    QCOMPARE(messages, installs ? QStringList() : QStringList{kFailed});
    // A rollback starts two players, the new one and then the restored old one. Every other
    // scenario starts one, even when the update was refused.
    QCOMPARE(setup.player.starts, rolledBack ? 2 : 1);
    // Only a player that still runs but does not get ready has to be ended by the updater. In
    // NewPlayerEnds it is already gone.
    QCOMPARE(setup.player.ended.isEmpty(), scenario != Scenario::NewPlayerNeverReady);
    if (installs) {
        QCOMPARE(listing(setup.program.path()),
                 (QStringList{u"lyravo=new player"_s, u"notes.txt=new file"_s,
                              u"settings.lyv=the user's"_s}));
    } else {
        QCOMPARE(listing(setup.program.path()), setup.before);
    }
    // Whatever was downloaded is gone from the cache again.
    const bool downloaded =
        scenario != Scenario::EmptyCommandLine && scenario != Scenario::DownloadFails;
    // A file that was never delivered need not be deleted, so both directions are checked: deleted
    // when downloaded, and not otherwise.
    QCOMPARE(setup.downloads.deleted.contains(kUrl), downloaded);
}

// The run alone, without a window: its outcome, the states it passed through and the
// messages it asked to show.
void TestUpdater::runOutcome_data() {
    using S = UpdateState;
    // Installing is absent: a refused signature or version must stop the run before it touches the
    // program folder. The hostile archive passes the check and fails one state later.
    const QList<UpdateState> refusedAfterCheck{S::Downloading, S::Checking, S::StartingPlayer,
                                               S::Done};
    // Also the list for both rollbacks: starting the old player again adds no state, so outcome
    // and message are what tell them from a successful update.
    const QList<UpdateState> watched{S::Downloading,    S::Checking,       S::Installing,
                                     S::StartingPlayer, S::WatchingPlayer, S::Done};
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<UpdateOutcome>("outcome");
    QTest::addColumn<QList<UpdateState>>("states");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("empty command line")
        << Scenario::EmptyCommandLine << UpdateOutcome::Failed
        << QList<UpdateState>{S::StartingPlayer, S::Done} << QStringList{kFailed};
    QTest::newRow("download fails")
        << Scenario::DownloadFails << UpdateOutcome::Failed
        << QList<UpdateState>{S::Downloading, S::StartingPlayer, S::Done} << QStringList{kFailed};
    QTest::newRow("signed by another key") << Scenario::SignedByAnotherKey << UpdateOutcome::Failed
                                           << refusedAfterCheck << QStringList{kFailed};
    QTest::newRow("older version refused") << Scenario::OlderVersion << UpdateOutcome::Failed
                                           << refusedAfterCheck << QStringList{kFailed};
    QTest::newRow("hostile archive")
        << Scenario::HostileArchive << UpdateOutcome::Failed
        << QList<UpdateState>{S::Downloading, S::Checking, S::Installing, S::StartingPlayer,
                              S::Done}
        << QStringList{kFailed};
    QTest::newRow("installed") << Scenario::Installed << UpdateOutcome::Installed << watched
                               << QStringList();
    QTest::newRow("new player ends")
        << Scenario::NewPlayerEnds << UpdateOutcome::RolledBack << watched << QStringList{kFailed};
    QTest::newRow("new player never ready")
        << Scenario::NewPlayerNeverReady << UpdateOutcome::RolledBack << watched
        << QStringList{kFailed};
}

void TestUpdater::runOutcome() {
    QFETCH(Scenario, scenario);
    QFETCH(UpdateOutcome, outcome);
    QFETCH(QList<UpdateState>, states);
    QFETCH(QStringList, messages);
    ScenarioSetup setup(scenario, [this](const QString& name) { return file(name); });
    UpdateRunServices services{setup.downloads, setup.player, setup.installation,
                               keyLine(u"key"_s)};
    services.readyTimeout = std::chrono::milliseconds(400);
    services.readyPoll = std::chrono::milliseconds(10);
    UpdateRun run(services);
    // The spies must be connected before start(), which already sends signals before it returns.
    QSignalSpy stateChanges(&run, &UpdateRun::stateChanged);
    QSignalSpy messagesDue(&run, &UpdateRun::messageDue);
    QSignalSpy playerStarted(&run, &UpdateRun::playerStarted);
    QSignalSpy finished(&run, &UpdateRun::finished);

    run.start(scenario == Scenario::EmptyCommandLine ? QString() : kUrl);
    QCOMPARE(playerStarted.size(), 1);
    // wait() returns true only for a signal that comes after the call, so a run that finished
    // inside start() has to be recognised by the count first.
    QVERIFY(finished.size() == 1 || finished.wait(5000));

    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).value<UpdateOutcome>(), outcome);
    QCOMPARE(run.outcome(), std::optional<UpdateOutcome>(outcome));
    QVERIFY(!run.isBusy());
    QList<UpdateState> passed;
    for (const QList<QVariant>& change : std::as_const(stateChanges))
        passed.append(change.at(0).value<UpdateState>());
    QCOMPARE(passed, states);
    QStringList said;
    for (const QList<QVariant>& due : std::as_const(messagesDue)) {
        const auto message = due.at(0).value<UpdateMessage>();
        said.append(message.text.section(u'\n', 0, 0));
        QCOMPARE(message.icon, MessageIcon::Critical);
        QCOMPARE(message.title, u"Error"_s);
    }
    QCOMPARE(said, messages);
    // Messages are the window's to show: the run shows none itself.
    QVERIFY(setup.dialogs.messages.isEmpty());
}

void TestUpdater::runStartsOnce() {
    ScenarioSetup setup(Scenario::Installed, [this](const QString& name) { return file(name); });
    UpdateRun run({setup.downloads, setup.player, setup.installation, keyLine(u"key"_s)});
    QSignalSpy finished(&run, &UpdateRun::finished);
    run.start(kUrl);
    QVERIFY(run.isBusy());
    // One start while the run is busy and one after it has finished. Both must be ignored, so each
    // address is requested once and one player is started.
    run.start(kUrl);
    QVERIFY(finished.wait(5000));
    run.start(kUrl);
    QCOMPARE(setup.downloads.requests, (QStringList{kUrl, kSignatureUrl}));
    QCOMPARE(setup.player.starts, 1);
    QCOMPARE(finished.size(), 1);
}

// The window's timer starts the run again while the failure's message box is up: the
// message is shown once and one player starts.
void TestUpdater::runStartsOnceUnderItsMessage() {
    ScenarioSetup setup(Scenario::EmptyCommandLine,
                        [this](const QString& name) { return file(name); });
    UpdateRun run({setup.downloads, setup.player, setup.installation, keyLine(u"key"_s)});
    int messages = 0;
    // The handler is called directly from inside the first start(), as it would be from a message
    // box's event loop. If the run accepted the nested call, it would fail and send its message
    // again, without end.
    connect(&run, &UpdateRun::messageDue, &run, [&run, &messages] {
        ++messages;
        run.start(QString());
    });
    run.start(QString());
    QCOMPARE(messages, 1);
    QCOMPARE(setup.player.starts, 1);
}

QTEST_MAIN(TestUpdater)
#include "tst_updater.moc"

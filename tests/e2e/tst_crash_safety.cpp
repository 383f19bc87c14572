// The player's files survive the player being killed at any moment. Each round starts a player
// process against the reference server and drives every writer: favourites appended from
// lyravo: links (two protocol handlers sending one after the other) and from page commands,
// a playlist saved to a file, a skin installed from the server (which reloads the page, and
// so saves the playlist store), and the exit, which saves the store and the settings. At a
// random moment the player is killed with SIGKILL, and every file must hold either its old or
// its new content: never a partial or empty one, favourites only whole lines, a skin folder
// missing or complete. The next round's start must reach its page.
//
// The player process is this test's program started with "--player": the real player with the
// real web engine, page, mailbox, downloads and extraction, whose only stand-in is the user
// answering its dialogs (yes to the skin installation, the file name to save to).
//
// LYRAVO_CRASH_KILLS sets the number of kills (default 24).

#include "platform/dialogs.h"
#include "platform/localmailbox.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/realplatform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

constexpr int kDefaultKills = 24;
constexpr int kStartTimeoutMs = 90000;
// One round in ten kills the player while it starts; the next round then checks a start.
constexpr int kStartKillsPerHundred = 10;
constexpr int kFillerFiles = 30;
constexpr int kFillerBytes = 128 * 1024;

const QByteArray kToken = "0123456789abcdef0123456789";
const QByteArray kSiteTxt1 = "0123456789abcdef0123456789abcdef";
const QByteArray kSiteTxt2 = "fedcba9876543210fedcba9876543210";

const QString kChannels = u"channelfavs.lyv"_s;
const QString kStations = u"stationfavs.lyv"_s;
const QString kStore = u"My Lyravo Playlists/playlist.lyv"_s;
const QString kSaved = u"My Lyravo Playlists/saved.lyravo"_s;
const QString kSettings = u"settings.lyv"_s;

int killCount() {
    bool ok = false;
    const int wanted = qEnvironmentVariableIntValue("LYRAVO_CRASH_KILLS", &ok);
    return ok && wanted > 0 ? wanted : kDefaultKills;
}

// ---------------------------------------------------------------------------------------
// The player process

// The user: agrees to every question and saves to the one file it was told.
class AgreeingUser final : public Dialogs {
public:
    explicit AgreeingUser(QString saveAs)
        : saveAs_(std::move(saveAs)) {}
    QStringList openFiles(QWidget*, const FileDialogSettings&) override { return {}; }
    QString saveFile(QWidget*, const FileDialogSettings&) override { return saveAs_; }
    QString pickFolder(QWidget*, const QString&) override { return {}; }
    MessageAnswer messageBox(QWidget*, const QString&, MessageButtons buttons, MessageIcon,
                             const QString&) override {
        return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel
                   ? MessageAnswer::Ok
                   : MessageAnswer::Yes;
    }

private:
    QString saveAs_;
};

// What the page asks of the player in one round. On the first page: a playlist of its own,
// saved to a file, a station added and the round's skin set, which installs it and reloads
// the page (saving the store). On the reloaded page: a channel added, then "exit" (store and
// settings saved).
QString firstPageScript(const QString& round, const QString& skinUrl) {
    return u"replacePlaylist([]);addPlaylistFile('t%1','u%1');window.crashBatch=1;"
           u"sendCommand('saveplaylist',playlistText());"
           u"sendCommand('addfavoritestation','P%1-1');"
           u"sendCommand('setskin','%2');"_s.arg(round, skinUrl);
}

QString reloadedPageScript(const QString& round) {
    return u"window.crashBatch=2;sendCommand('addfavoritechannel','P%1-2');"
           u"sendCommand('exit');"_s.arg(round);
}

// The player of the process has initialised its page: its mailbox marker says it takes links.
bool hasInitialisedPage(qint64 processId) {
    LocalMailbox markers(qEnvironmentVariable("XDG_RUNTIME_DIR") + u"/lyravo"_s);
    const QList<PartnerWindow> windows = markers.partnerWindows();
    return std::any_of(windows.begin(), windows.end(), [processId](const PartnerWindow& w) {
        return w.processId == processId && w.ready;
    });
}

// The page's scripts are there to be called (the reloaded page loads them after its document).
bool hasPageScripts(Page& page) {
    return test::evaluate(page, u"typeof sendCommand"_s) == u"function";
}

int runPlayer(int argc, char* argv[]) {
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(u"lyravo"_s);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString round = qEnvironmentVariable("LYRAVO_CRASH_ROUND");
    const QString skinUrl = qEnvironmentVariable("LYRAVO_CRASH_SKIN_URL");

    RealPlatform real(u"Lyravo Player"_s);
    AgreeingUser user(qEnvironmentVariable("LYRAVO_CRASH_SAVE_AS"));
    Platform& s = real.services();
    Platform services{s.http,      s.sound,   user,      s.shell,    s.processes,  s.createBrowser,
                      s.downloads, s.archive, s.mailbox, s.registry, s.screenSaver};
    Forms forms(services);
    QObject::connect(&forms, &Forms::allUnloaded, &app, &QApplication::quit, Qt::QueuedConnection);
    forms.splash().load();

    int batch = 0;
    bool busy = false;
    QTimer poll;
    // Not the main window's visibility: the first link may already have sent the player to the
    // taskbar, as a link from outside does.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (busy || !forms.isLoaded(u"frmMain") ||
            !hasInitialisedPage(QCoreApplication::applicationPid()))
            return;
        busy = true;
        Page& page = forms.main().page();
        const bool scripts = hasPageScripts(page);
        if (scripts && batch == 0) {
            page.runScript(firstPageScript(round, skinUrl));
            batch = 1;
        } else if (scripts && test::evaluate(page, u"window.crashBatch||0"_s) == u"0") {
            page.runScript(reloadedPageScript(round));
            poll.stop();
        }
        busy = false;
    });
    poll.start(50);
    return QApplication::exec();
}

// ---------------------------------------------------------------------------------------
// Checks of the files

// Text that deflate cannot shrink much, so that the skin takes a while to download and unpack.
QByteArray noise(int size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 16);
    }
    return bytes;
}

std::optional<QByteArray> fileContent(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString shown(const std::optional<QByteArray>& content) {
    if (!content)
        return u"(missing)"_s;
    QString text = QString::fromUtf8(content->left(200));
    text.replace(u"\r"_s, u"\\r"_s).replace(u"\n"_s, u"\\n"_s);
    return u'"' + text + (content->size() > 200 ? u"...\""_s : u"\""_s);
}

// Settings written whole: every key of the two sections written back, and the sections the
// player never writes still there to the last line.
bool isCompleteSettings(const QByteArray& content) {
    for (const char* key : {"\r\nwidth=", "\r\nheight=", "\r\nskin=", "\r\nhq=", "\r\nsync=",
                            "\r\nautotweet=", "\r\nusername=", "\r\npassword="}) {
        if (!content.contains(key))
            return false;
    }
    return content.startsWith("[settings]\r\n") &&
           content.contains(QByteArray("\r\n[client]\r\ntoken=" + kToken + "\r\n")) &&
           content.endsWith(QByteArray("\r\ntxt1=" + kSiteTxt1 + "\r\ntxt2=" + kSiteTxt2 + "\r\n"));
}

// The favourites file is the old one followed by whole lines of this round only: each entry
// once, and the entries of one sender in the order it sent them, with none left out before
// the last one there. Delivered counts what each sender was told had been carried out.
QString favoritesFault(const std::optional<QByteArray>& before,
                       const std::optional<QByteArray>& after, const QString& round, int sender,
                       int delivered) {
    const QByteArray old = before.value_or(QByteArray());
    if (!after)
        return before ? u"the file is gone"_s : (delivered > 0 ? u"links lost"_s : QString());
    if (!after->startsWith(old))
        return u"the old entries changed"_s;
    const QByteArray added = after->sliced(old.size());
    if (!added.isEmpty() && !added.endsWith("\r\n"))
        return u"a line is cut"_s;
    const QRegularExpression linkEntry(u"^L%1-%2-(\\d+)$"_s.arg(round).arg(sender));
    const QRegularExpression pageEntry(u"^P%1-\\d$"_s.arg(round));
    int next = 0;
    QStringList pageEntries;
    for (const QString& line : QString::fromUtf8(added).split(u"\r\n"_s, Qt::SkipEmptyParts)) {
        if (const QRegularExpressionMatch link = linkEntry.match(line); link.hasMatch()) {
            if (link.captured(1).toInt() != next)
                return u"link %1 where link %2 belongs"_s.arg(link.captured(1)).arg(next);
            ++next;
        } else if (pageEntry.match(line).hasMatch() && !pageEntries.contains(line)) {
            pageEntries.append(line);
        } else {
            return u"a foreign or repeated line \"%1\""_s.arg(line);
        }
    }
    if (next < delivered)
        return u"%1 links delivered, %2 in the file"_s.arg(delivered).arg(next);
    return {};
}

// Files and links below a folder, relative, with their content.
QStringList listing(const QString& folder) {
    return QDir(folder).exists() ? test::folderListing(folder) : QStringList();
}

// ---------------------------------------------------------------------------------------
// One handler after another, each handing over one link, until it is stopped.

class LinkSender {
public:
    LinkSender(QString program, QString linkPrefix)
        : program_(std::move(program))
        , prefix_(std::move(linkPrefix)) {}
    ~LinkSender() { stop(); }

    void start() { sendNext(); }
    // Kills the handler under way; no further one starts.
    void stop() {
        stopped_ = true;
        if (current_) {
            current_->disconnect();
            current_->kill();
            current_->waitForFinished(5000);
            current_.reset();
        }
    }
    int delivered() const { return delivered_; }

private:
    void sendNext() {
        if (stopped_)
            return;
        current_ = std::make_unique<QProcess>();
        current_->setStandardOutputFile(QProcess::nullDevice());
        current_->setStandardErrorFile(QProcess::nullDevice());
        QObject::connect(current_.get(), &QProcess::finished,
                         [this](int code, QProcess::ExitStatus status) {
                             if (status == QProcess::NormalExit && code == 0)
                                 ++delivered_;
                             // Deleted from the event loop: this runs inside its signal.
                             current_.release()->deleteLater();
                             sendNext();
                         });
        current_->start(program_, {prefix_ + QString::number(sent_++)});
    }

    QString program_;
    QString prefix_;
    std::unique_ptr<QProcess> current_;
    int sent_ = 0;
    int delivered_ = 0;
    bool stopped_ = false;
};

} // namespace

class TestCrashSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void filesSurviveKills();
    void playerStartsAfterTheKills();
    void cleanupTestCase();

private:
    struct Round {
        bool exited = false;  // the player ended by its page's "exit" before the kill
        bool crashed = false; // the player ended otherwise before the kill
        bool started = false; // its page came up
        qint64 readyMs = -1;  // from the process start
        qint64 endedMs = -1;  // its page came up until it ended or was killed
        int delivered[2] = {0, 0};
    };

    Round runRound(int number, std::optional<qint64> killAtMs, bool killWhileStarting);
    QStringList faultsAfter(int number, const Round& round);
    void snapshot();
    QProcessEnvironment playerEnvironment(int number) const;
    QString playerOutputTail() const;
    bool playerReady(qint64 processId);

    test::TestProgramFolder folder_;
    QTemporaryDir scratch_;
    std::unique_ptr<test::ReferenceServer> server_;
    std::unique_ptr<QTemporaryDir> serverSkin_;
    QString skinName_;
    QStringList skinListing_;
    QString lprotocol_;
    // The files' content before the round, and the user's registration after the first one.
    QHash<QString, std::optional<QByteArray>> before_;
    QStringList registration_;
    // Part files of interrupted writes found after the last round.
    QStringList partsLeft_;
    int kills_ = 0;
    int failures_ = 0;
};

void TestCrashSafety::initTestCase() {
    QVERIFY(scratch_.isValid());
    server_ = std::make_unique<test::ReferenceServer>(QStringLiteral(LYRAVO_SERVER_BIN),
                                                      scratch_.filePath(u"server.log"_s),
                                                      test::benchStartPage());
    QVERIFY(server_->isRunning());
    folder_.write(u"install.ini"_s, server_->installSettings());
    folder_.write(kSettings, "[settings]\r\nskin=default\r\nwidth=12000\r\nheight=7500\r\nhq=\r\n"
                             "sync=\r\n[twitter]\r\nautotweet=off\r\nusername=ann\r\npassword=\r\n"
                             "[client]\r\ntoken=" +
                                 kToken + "\r\n[site]\r\ntxt1=" + kSiteTxt1 +
                                 "\r\ntxt2=" + kSiteTxt2 + "\r\n");
    folder_.addSkin(u"default"_s);
    folder_.write(u"My Lyravo Playlists/.keep"_s, QByteArray());

    // The round's skin: the staged blue skin and enough pictures that its download and
    // extraction take a while, served by the server from the skins folder beside it.
    const QString serverSkins = QFileInfo(QStringLiteral(LYRAVO_SERVER_BIN)).path() + u"/skins";
    serverSkin_ = std::make_unique<QTemporaryDir>(serverSkins + u"/crash-XXXXXX");
    QVERIFY(serverSkin_->isValid());
    skinName_ = QFileInfo(serverSkin_->path()).fileName();
    QDirIterator blue(serverSkins + u"/blue"_s, QDir::Files);
    while (blue.hasNext()) {
        const QFileInfo picture = blue.nextFileInfo();
        QVERIFY(QFile::copy(picture.filePath(), serverSkin_->filePath(picture.fileName())));
    }
    QVERIFY(QFileInfo::exists(serverSkin_->filePath(u"settings.ini"_s)));
    QVERIFY(QDir().mkpath(serverSkin_->filePath(u"pictures"_s)));
    for (int i = 0; i < kFillerFiles; ++i) {
        QFile filler(serverSkin_->filePath(u"pictures/picture%1.bmp"_s.arg(i)));
        QVERIFY(filler.open(QIODevice::WriteOnly));
        filler.write(noise(kFillerBytes, quint32(i + 1)));
    }
    skinListing_ = test::folderListing(serverSkin_->path());

    // The handler looks for a player beside it to start when none runs; a copy of it has none,
    // so a link sent while no player runs fails instead of starting one.
    lprotocol_ = scratch_.filePath(u"lprotocol"_s);
    QVERIFY(QFile::copy(QStringLiteral(LYRAVO_LPROTOCOL_BIN), lprotocol_));
}

QProcessEnvironment TestCrashSafety::playerEnvironment(int number) const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, scratch_.filePath(u"home"_s));
    if (::geteuid() == 0) // the web engine's sandbox refuses to run as root
        env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    env.insert(u"LYRAVO_CRASH_ROUND"_s, QString::number(number));
    // The host's own account of each command and link, for a round that goes wrong.
    env.insert(u"QT_LOGGING_RULES"_s, u"lyravo.*.debug=true"_s);
    env.insert(u"LYRAVO_CRASH_SKIN_URL"_s, server_->base() + u"/skins/"_s + skinName_ + u".zip");
    env.insert(u"LYRAVO_CRASH_SAVE_AS"_s, folder_.file(kSaved));
    return env;
}

// The last lines the player wrote, enough to see which command or link it was on; the
// offscreen platform's notes on what it cannot do are left out.
QString TestCrashSafety::playerOutputTail() const {
    QStringList lines =
        QString::fromUtf8(fileContent(scratch_.filePath(u"player.out"_s)).value_or(QByteArray()))
            .split(u'\n');
    lines.removeIf([](const QString& line) {
        return line.isEmpty() || line.startsWith(u"This plugin does not support"_s);
    });
    return lines.mid(std::max<qsizetype>(0, lines.size() - 80)).join(u'\n');
}

bool TestCrashSafety::playerReady(qint64 processId) {
    return hasInitialisedPage(processId);
}

void TestCrashSafety::snapshot() {
    before_.clear();
    for (const QString& file : {kChannels, kStations, kStore, kSaved, kSettings})
        before_.insert(file, fileContent(folder_.file(file)));
}

// Starts a player, lets it work and kills it (with everything it started) at `killAtMs` after
// its page came up, or after its own start when killWhileStarting; without a time it runs to
// its end.
TestCrashSafety::Round TestCrashSafety::runRound(int number, std::optional<qint64> killAtMs,
                                                 bool killWhileStarting) {
    Round round;
    QDir(folder_.file(u"skins/"_s + skinName_)).removeRecursively();
    snapshot();

    QProcess player;
    player.setProcessEnvironment(playerEnvironment(number));
    player.setStandardOutputFile(scratch_.filePath(u"player.out"_s));
    player.setStandardErrorFile(scratch_.filePath(u"player.out"_s), QIODevice::Append);
    // A group of its own, so one signal ends the web engine's processes with it.
    player.setChildProcessModifier([] { ::setpgid(0, 0); });
    QElapsedTimer clock;
    player.start(QCoreApplication::applicationFilePath(), {u"--player"_s});
    if (!player.waitForStarted())
        return round;
    clock.start();
    const qint64 id = player.processId();
    const auto killAll = [&] {
        ::kill(-pid_t(id), SIGKILL);
        player.waitForFinished(10000);
    };

    const auto running = [&player] { return player.state() == QProcess::Running; };
    if (killWhileStarting) {
        (void)QTest::qWaitFor([&] { return !running() || clock.elapsed() >= *killAtMs; }, 60000);
        round.crashed = !running();
        killAll();
        return round;
    }
    round.started =
        QTest::qWaitFor([&] { return !running() || playerReady(id); }, kStartTimeoutMs) &&
        running();
    if (!round.started) {
        killAll();
        return round;
    }
    round.readyMs = clock.elapsed();
    const QString prefixes[2] = {u"lyravo:addchannel/L%1-0-"_s.arg(number),
                                 u"lyravo:addstation/L%1-1-"_s.arg(number)};
    LinkSender senders[2] = {{lprotocol_, prefixes[0]}, {lprotocol_, prefixes[1]}};
    for (LinkSender& sender : senders)
        sender.start();
    QElapsedTimer working;
    working.start();
    (void)QTest::qWaitFor(
        [&] { return !running() || (killAtMs && working.elapsed() >= *killAtMs); }, 120000);
    if (!running()) {
        round.exited = player.exitStatus() == QProcess::NormalExit && player.exitCode() == 0;
        round.crashed = !round.exited;
    }
    round.endedMs = working.elapsed();
    // The handlers first: killed after the player, one could still hand a link to nobody.
    for (LinkSender& sender : senders)
        sender.stop();
    killAll();
    for (int i = 0; i < 2; ++i)
        round.delivered[i] = senders[i].delivered();
    return round;
}

QStringList TestCrashSafety::faultsAfter(int number, const Round& round) {
    QStringList faults;
    const QString r = QString::number(number);
    const auto now = [this](const QString& file) { return fileContent(folder_.file(file)); };

    const std::optional<QByteArray> settings = now(kSettings);
    if (settings != before_.value(kSettings) && !(settings && isCompleteSettings(*settings)))
        faults.append(u"settings.lyv is neither old nor new: "_s + shown(settings));

    const QByteArray playlist = "t" + r.toUtf8() + "\tu" + r.toUtf8() + "\r\n";
    for (const QString& file : {kStore, kSaved}) {
        const std::optional<QByteArray> content = now(file);
        if (content != before_.value(file) && content != playlist)
            faults.append(file + u" is neither old nor new: "_s + shown(content));
    }

    const QString channels =
        favoritesFault(before_.value(kChannels), now(kChannels), r, 0, round.delivered[0]);
    if (!channels.isEmpty())
        faults.append(kChannels + u": "_s + channels + u": "_s + shown(now(kChannels)));
    const QString stations =
        favoritesFault(before_.value(kStations), now(kStations), r, 1, round.delivered[1]);
    if (!stations.isEmpty())
        faults.append(kStations + u": "_s + stations + u": "_s + shown(now(kStations)));

    const QStringList skin = listing(folder_.file(u"skins/"_s + skinName_));
    if (!skin.isEmpty() && skin != skinListing_)
        faults.append(u"the skin folder holds %1 of its %2 files"_s.arg(skin.size())
                          .arg(skinListing_.size()));

    // Nothing else in the program folder. A write the kill cut short may leave its part file,
    // but the next start that reaches the page has cleared it away.
    static const QRegularExpression known(
        u"^(install\\.ini|settings\\.lyv|channelfavs\\.lyv|stationfavs\\.lyv|"
        u"My Lyravo Playlists/(\\.keep|playlist\\.lyv|saved\\.lyravo)|skins/(default|%1)/.*|"
        u"skins/\\.lyravo-extract-[^/]+/.*)="_s.arg(QRegularExpression::escape(skinName_)),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression part(u"^(My Lyravo Playlists/)?\\.[^/]+\\.lyravo-\\d+-\\d+="_s);
    QStringList parts;
    for (const QString& entry : test::folderListing(folder_.path())) {
        const QString name = entry.section(u'=', 0, 0);
        if (part.match(entry).hasMatch())
            parts.append(name);
        else if (!known.match(entry).hasMatch())
            faults.append(u"an unexpected file: "_s + name);
    }
    for (const QString& name : std::as_const(parts)) {
        if (round.started && partsLeft_.contains(name))
            faults.append(u"the part file of an interrupted write stayed: "_s + name);
    }
    partsLeft_ = parts;

    if (!registration_.isEmpty() &&
        registration_ != listing(qEnvironmentVariable("XDG_CONFIG_HOME")) +
                             listing(qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_s))
        faults.append(u"the user's registration or key changed"_s);
    return faults;
}

void TestCrashSafety::filesSurviveKills() {
    const int kills = killCount();
    QRandomGenerator random(quint32(QDateTime::currentMSecsSinceEpoch()));
    QElapsedTimer clock;
    clock.start();

    // The first round runs to its end: every writer must have written, and its times set
    // the range of the kills.
    int number = 0;
    // Part files that a killed player left before; the first start clears them away.
    const QString ended = QString::number(std::numeric_limits<pid_t>::max());
    partsLeft_ = {u".channelfavs.lyv.lyravo-%1-0"_s.arg(ended),
                  u"My Lyravo Playlists/.old.lyravo.lyravo-%1-4"_s.arg(ended)};
    for (const QString& name : std::as_const(partsLeft_))
        folder_.write(name, "half");
    const Round first = runRound(number, std::nullopt, false);
    if (!first.started || !first.exited)
        qWarning("the player's output:\n%s", qPrintable(playerOutputTail()));
    QVERIFY2(first.started, "the player's page did not come up");
    QVERIFY2(first.exited, "the player did not end by its page's exit");
    QStringList faults = faultsAfter(number, first);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QVERIFY(isCompleteSettings(fileContent(folder_.file(kSettings)).value_or(QByteArray())));
    QCOMPARE(fileContent(folder_.file(kStore)), std::optional<QByteArray>("t0\tu0\r\n"));
    QCOMPARE(fileContent(folder_.file(kSaved)), std::optional<QByteArray>("t0\tu0\r\n"));
    QVERIFY(fileContent(folder_.file(kChannels)).value_or(QByteArray()).contains("P0-2\r\n"));
    QVERIFY(fileContent(folder_.file(kStations)).value_or(QByteArray()).contains("P0-1\r\n"));
    QVERIFY(first.delivered[0] > 0 && first.delivered[1] > 0);
    QCOMPARE(listing(folder_.file(u"skins/"_s + skinName_)), skinListing_);
    registration_ = listing(qEnvironmentVariable("XDG_CONFIG_HOME")) +
                    listing(qEnvironmentVariable("XDG_DATA_HOME") + u"/applications"_s);
    qInfo("a whole round: page after %lld ms, then %lld ms of work; %d + %d links", first.readyMs,
          first.endedMs, first.delivered[0], first.delivered[1]);

    int exited = 0;
    int startKills = 0;
    bool startChecked = true;
    while (kills_ < kills) {
        QVERIFY2(server_->isRunning(),
                 qPrintable(u"the reference server ended: "_s + server_->howItEnded()));
        ++number;
        const bool whileStarting = startChecked && random.bounded(100) < kStartKillsPerHundred;
        const qint64 range = whileStarting ? first.readyMs : first.endedMs;
        const Round round = runRound(number, random.bounded(range + 1), whileStarting);
        faults = faultsAfter(number, round);
        if (!whileStarting && !round.started)
            faults.append(u"the page did not come up after the previous kill"_s);
        if (round.crashed)
            faults.append(u"the player ended before it was killed"_s);
        startChecked = !whileStarting;
        if (round.exited) {
            ++exited;
        } else {
            ++kills_;
            startKills += whileStarting ? 1 : 0;
        }
        if (!faults.isEmpty()) {
            ++failures_;
            qWarning("round %d: %s", number, qPrintable(faults.join(u"; "_s)));
        }
        if (!round.exited && kills_ % 100 == 0)
            qInfo("%d kills, %d with faults, %lld s", kills_, failures_, clock.elapsed() / 1000);
    }
    qInfo("%d kills (%d while starting), %d rounds ended by themselves, %d with faults, in %lld s",
          kills_, startKills, exited, failures_, clock.elapsed() / 1000);
    QCOMPARE(failures_, 0);
}

// After the last kill the program itself starts and reaches its page.
void TestCrashSafety::playerStartsAfterTheKills() {
    QProcess player;
    QProcessEnvironment env = playerEnvironment(0);
    player.setProcessEnvironment(env);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.setStandardErrorFile(QProcess::nullDevice());
    player.setChildProcessModifier([] { ::setpgid(0, 0); });
    player.start(QStringLiteral(LYRAVO_PLAYER_BIN), {});
    QVERIFY(player.waitForStarted());
    const qint64 id = player.processId();
    const bool ready = QTest::qWaitFor(
        [&] { return player.state() != QProcess::Running || playerReady(id); }, kStartTimeoutMs);
    const bool running = player.state() == QProcess::Running;
    ::kill(-pid_t(id), SIGKILL);
    player.waitForFinished(10000);
    QVERIFY(ready && running);
}

void TestCrashSafety::cleanupTestCase() {
    serverSkin_.reset();
}

int main(int argc, char* argv[]) {
    if (argc > 1 && qstrcmp(argv[1], "--player") == 0)
        return runPlayer(argc, argv);
    // Qt Test's watchdog ends a test function after five minutes; the rounds take longer.
    if (qEnvironmentVariableIsEmpty("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(qint64(killCount()) * 60000 + 600000));
    QCoreApplication app(argc, argv);
    TestCrashSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crash_safety.moc"

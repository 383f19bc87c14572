// The chat window against a bare web view on the same page, in one run of the real player
// against the reference server: the time from the command to the page loaded, and the extra
// memory (Pss of the whole process tree, the web engine's helper processes included) while
// the window is open. Rounds alternate between the two; figures are medians.
//
//   lyravo-companionsbench [--rounds N] [--settle-ms N]

#include "player/windows/companions.h"
#include "platform/page.h"
#include "platform/realplatform.h"
#include "platform/webenginebrowser.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Chat.h"
#include "tests/support/e2esession.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

constexpr int kLoadTimeoutMs = 60000;

struct Options {
    int rounds = 7;
    int settleMs = 3000;
};

Options parseOptions(const QStringList& args) {
    Options options;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == u"--rounds")
            options.rounds = std::max(1, args[i + 1].toInt());
        else if (args[i] == u"--settle-ms")
            options.settleMs = std::max(0, args[i + 1].toInt());
    }
    return options;
}

// The parent of a process, from /proc/<id>/stat (the field after the command's closing ")").
qint64 parentOf(const QString& id) {
    QFile stat(u"/proc/"_s + id + u"/stat"_s);
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    const QList<QByteArray> fields = text.mid(close + 2).split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() : -1;
}

qint64 pssKiB(qint64 process) {
    QFile rollup(u"/proc/%1/smaps_rollup"_s.arg(process));
    if (!rollup.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return 0;
}

// Pss of this process and all its descendants, in KiB.
qint64 treePssKiB() {
    std::vector<std::pair<qint64, qint64>> processes; // id, parent
    for (const QString& entry : QDir(u"/proc"_s).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 id = entry.toLongLong(&number);
        if (number)
            processes.emplace_back(id, parentOf(entry));
    }
    std::vector<qint64> tree{getpid()};
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (const auto& [id, parent] : processes) {
            if (parent == tree[i])
                tree.push_back(id);
        }
    }
    qint64 total = 0;
    for (const qint64 id : tree)
        total += pssKiB(id);
    return total;
}

void settle(int ms) {
    QTest::qWait(ms);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// What the open window adds: the reading while it is open against the mean of the readings
// before it opened and after it closed, so that a slow drift of the whole tree cancels out.
double extraWhileOpen(qint64 before, qint64 open, qint64 after) {
    return static_cast<double>(open) - (static_cast<double>(before) + after) / 2.0;
}

struct Sample {
    double loadMs = 0;
    double extraKiB = 0;
};

// The chat window: from the command's tick to its page loaded (the cover gone).
std::optional<Sample> chatRound(Forms& forms, frmMain& main, int settleMs) {
    const qint64 before = treePssKiB();
    Page& page = main.page();
    page.writeField(u"player"_s, u"detect"_s, u"chat"_s);
    page.readField(u"player"_s, u"detect"_s); // the write has reached the page
    QElapsedTimer clock;
    clock.start();
    main.Timer1_Timer(); // the command channel's tick takes it now, not up to 500 ms later
    if (!forms.isLoaded(u"Chat") ||
        !QTest::qWaitFor([&] { return forms.chat().Frame1->isHidden(); }, kLoadTimeoutMs))
        return std::nullopt;
    Sample sample;
    sample.loadMs = clock.nsecsElapsed() / 1e6;
    settle(settleMs);
    const qint64 open = treePssKiB();
    forms.unload(u"Chat");
    settle(settleMs);
    sample.extraKiB = extraWhileOpen(before, open, treePssKiB());
    return sample;
}

// A bare view in the same profile, at the chat browser's size, on the same page.
std::optional<Sample> bareRound(const QString& url, int settleMs) {
    const qint64 before = treePssKiB();
    QElapsedTimer clock;
    clock.start();
    auto view = std::make_unique<QWebEngineView>();
    auto* page = new QWebEnginePage(&WebEngineBrowser::sharedProfile(), view.get());
    view->setPage(page);
    bool loaded = false;
    QObject::connect(page, &QWebEnginePage::loadFinished, [&loaded](bool ok) { loaded = ok; });
    view->resize(593, 301);
    view->load(QUrl(url));
    view->show();
    if (!QTest::qWaitFor([&] { return loaded; }, kLoadTimeoutMs))
        return std::nullopt;
    Sample sample;
    sample.loadMs = clock.nsecsElapsed() / 1e6;
    settle(settleMs);
    const qint64 open = treePssKiB();
    view.reset();
    settle(settleMs);
    sample.extraKiB = extraWhileOpen(before, open, treePssKiB());
    return sample;
}

// The offscreen platform says at every window that it cannot shape it.
QtMessageHandler gDefaultHandler = nullptr;
void dropMaskWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (!message.startsWith(u"This plugin does not support"))
        gDefaultHandler(type, context, message);
}

int run(const test::TestProgramFolder& folder, const Options& options) {
    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN), folder.file(u"server.log"_s));
    if (!server.isRunning()) {
        std::fputs("the reference server did not start\n", stderr);
        return 1;
    }
    folder.write(u"install.ini"_s, server.installSettings());
    folder.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\n");
    folder.addSkin(u"default"_s);
    folder.write(u"My Lyravo Playlists/.keep"_s, QByteArray());
    RealPlatform platform(u"Lyravo Player"_s);
    Forms forms(platform.services());
    frmMain* main = test::startPlayer(forms);
    if (!main) {
        std::fputs("the player page did not come up\n", stderr);
        return 1;
    }
    const QString chatUrl = server.base() + u"/chat/blab.php"_s;
    // One uncounted round of each: the engine's first renderer and the page's first fetch.
    if (!chatRound(forms, *main, options.settleMs) || !bareRound(chatUrl, options.settleMs)) {
        std::fputs("the chat page did not load\n", stderr);
        return 1;
    }

    std::vector<double> chatMs, bareMs, chatKiB, bareKiB;
    for (int round = 0; round < options.rounds; ++round) {
        const auto chat = chatRound(forms, *main, options.settleMs);
        const auto bare = bareRound(chatUrl, options.settleMs);
        if (!chat || !bare) {
            std::fputs("a round did not load its page\n", stderr);
            return 1;
        }
        chatMs.push_back(chat->loadMs);
        bareMs.push_back(bare->loadMs);
        chatKiB.push_back(chat->extraKiB);
        bareKiB.push_back(bare->extraKiB);
        std::printf("round %d: chat %.1f ms %+.0f KiB, bare view %.1f ms %+.0f KiB\n", round + 1,
                    chat->loadMs, chat->extraKiB, bare->loadMs, bare->extraKiB);
        std::fflush(stdout);
    }
    const double timeRatio = median(chatMs) / median(bareMs);
    const double memoryRatio = median(chatKiB) / median(bareKiB);
    std::printf("\n%-28s %12s %12s %8s %8s\n", "median of rounds", "chat window", "bare view",
                "ratio", "target");
    std::printf("%-28s %12.1f %12.1f %8.2f %8s\n", "command to page loaded (ms)", median(chatMs),
                median(bareMs), timeRatio, "<= 1.2");
    std::printf("%-28s %12.0f %12.0f %8.2f %8s\n", "extra Pss while open (KiB)", median(chatKiB),
                median(bareKiB), memoryRatio, "<= 1.1");
    main->close();
    QTest::qWait(500);
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Private program and user folders first: the engine's profile writes into them until
    // the application ends.
    test::TestProgramFolder folder;
    test::allowWebEngineAsRoot();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    gDefaultHandler = qInstallMessageHandler(dropMaskWarning);
    return run(folder, parseOptions(app.arguments()));
}

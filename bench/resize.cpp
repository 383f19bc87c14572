// A scripted resize drag on the main window's size grip, in the real player against the
// reference server with the real web engine: the layout pass alone (target under 2 ms), one
// drag step with its two layout passes and page calls, and the page's answer to a field read
// right after a whole drag, which shows whether the page calls left the page backlogged.

#include "common/scriptquote.h"
#include "platform/page.h"
#include "platform/realplatform.h"
#include "player/bridge/pagefields.h"
#include "player/chrome/picturebox.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/startup/frmSplashscreen.h"
#include "tests/support/referenceserver.h"
#include "tests/support/testenvironment.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDragSteps = 500;
constexpr int kRepetitions = 7;
constexpr int kStartTimeout = 60000;
// The drag stays above the smallest size (798 × 478) and goes up and down by this much.
constexpr QSize kDragBase{900, 540};
constexpr int kStepPixels = 4;
constexpr int kStepsUpOrDown = 10;

// A hidden field with a known value: an empty answer would be the read giving up.
const QString kMarkerField = u"resizebench"_s;
const QString kMarkerValue = u"answered"_s;

frmMain* gMain = nullptr;

// The offscreen platform cannot shape windows and says so at every new window region; a
// line on the terminal per layout pass would be timed with it.
QtMessageHandler gDefaultHandler = nullptr;

void dropMaskWarning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message != u"This plugin does not support setting window masks")
        gDefaultHandler(type, context, message);
}

double microseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::micro>(duration).count();
}

// What the event loop has waiting after a step: the repaint, the web engine's own resize,
// the command channel's poll. A real drag runs it between two pointer moves.
Clock::duration settle() {
    const Clock::time_point start = Clock::now();
    QCoreApplication::processEvents();
    return Clock::now() - start;
}

// A press on the size grip, then moves with the left button held, sent to the grip as the
// window system delivers them while the button is down. Every step changes the width and
// the height: the window grows by a few pixels ten times, then shrinks ten times.
class GripDrag {
public:
    explicit GripDrag(frmMain& main)
        : main_(main)
        , grip_(*main.Image9) {
        send(QEvent::MouseButtonPress, grip_.mapToGlobal(QPoint(4, 4)), Qt::LeftButton);
        moveTo(kDragBase);
        settle();
    }
    ~GripDrag() { send(QEvent::MouseButtonRelease, grip_.mapToGlobal(QPoint(4, 4)), Qt::NoButton); }

    void step() {
        ++steps_;
        const int phase = steps_ % (2 * kStepsUpOrDown);
        const int grown =
            kStepPixels * (phase <= kStepsUpOrDown ? phase : 2 * kStepsUpOrDown - phase);
        moveTo(kDragBase + QSize(grown, grown));
    }
    // False once a step left the window at another size than the pointer asked for.
    bool followed() const { return followed_; }

private:
    void moveTo(QSize size) {
        send(QEvent::MouseMove, main_.pos() + QPoint(size.width(), size.height()), Qt::LeftButton);
        followed_ = followed_ && main_.size() == size;
    }
    void send(QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, grip_.mapFromGlobal(global), global, button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(&grip_, &event);
    }

    frmMain& main_;
    PictureBox& grip_;
    int steps_ = 0;
    bool followed_ = true;
};

// Median and largest of the per-step times, in microseconds.
void countSpread(benchmark::State& state, std::vector<Clock::duration>& times) {
    if (times.empty())
        return;
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    state.counters["median_us"] = microseconds(times[times.size() / 2]);
    state.counters["max_us"] = microseconds(*std::max_element(times.begin(), times.end()));
}

// The layout pass at the window's size as it is: the frame's pieces stay where they are, the
// region and the page call are made again.
void LayoutPass(benchmark::State& state) {
    frmMain& main = *gMain;
    std::vector<Clock::duration> times;
    times.reserve(state.max_iterations);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        main.Form_Resize();
        times.push_back(Clock::now() - start);
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
    countSpread(state, times);
}

// One pointer move of the drag: the width, then the height, each with its layout pass and page
// call. `events_us`: the event loop's work after a step, which the next move waits for.
void ResizeStep(benchmark::State& state) {
    frmMain& main = *gMain;
    GripDrag drag(main);
    std::vector<Clock::duration> times;
    times.reserve(state.max_iterations);
    Clock::duration events{};
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        drag.step();
        times.push_back(Clock::now() - start);
        state.PauseTiming();
        events += settle();
        state.ResumeTiming();
    }
    if (!drag.followed())
        state.SkipWithError("the window did not follow the drag");
    countSpread(state, times);
    state.counters["events_us"] = microseconds(events) / double(state.iterations());
}

// The read after a drag of `state.range(0)` steps: a page that falls behind the page calls
// answers only once it has run them all. The one-step drag is the baseline.
void PageRoundTripAfterDrag(benchmark::State& state) {
    Page& page = gMain->page();
    for (auto _ : state) {
        state.PauseTiming();
        // The drag starts on a page that has run everything asked of it before.
        page.readField(pagefields::kPlayerForm, kMarkerField);
        {
            GripDrag drag(*gMain);
            for (int i = 0; i < state.range(0); ++i) {
                drag.step();
                settle();
            }
            if (!drag.followed())
                state.SkipWithError("the window did not follow the drag");
        }
        state.ResumeTiming();
        const QString answer = page.readField(pagefields::kPlayerForm, kMarkerField);
        if (answer != kMarkerValue)
            state.SkipWithError("the page did not answer the read in time");
    }
}

BENCHMARK(LayoutPass)
    ->Iterations(kDragSteps)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ResizeStep)
    ->Iterations(kDragSteps)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PageRoundTripAfterDrag)
    ->Arg(1)
    ->Arg(kDragSteps)
    ->Iterations(1)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// The program folder of the player: the server's install.ini, settings with the default
// skin, and a copy of the staged default skin, so the frame shows real pictures.
bool makeProgramFolder(const test::TestProgramFolder& folder, const test::ReferenceServer& server) {
    folder.write(u"install.ini"_s, server.installSettings());
    folder.write(u"settings.lyv"_s, "[settings]\r\nskin=default\r\n[client]\r\ntoken=abc\r\n");
    folder.write(u"My Lyravo Playlists/.keep"_s, QByteArray());
    const std::filesystem::path skin = folder.file(u"skins/default"_s).toStdString();
    std::error_code failed;
    std::filesystem::create_directories(skin, failed);
    if (!failed)
        std::filesystem::copy(LYRAVO_STAGED_PROGRAM_DIR "/skins/default", skin,
                              std::filesystem::copy_options::recursive, failed);
    return !failed;
}

// Starts the player and waits until the page has been initialised (its last set-up call,
// checkFlash(), reports to the server) and the window shows the skin's pictures.
frmMain* startPlayer(Forms& forms, const test::ReferenceServer& server,
                     const test::TestProgramFolder& folder) {
    forms.splash().load();
    QPointer<frmMain> main(&forms.main());
    const bool started = QTest::qWaitFor(
        [&] {
            return !main || (main->isVisible() &&
                             server.logLines().join(u'\n').contains(u"/v2/event?name=initialised"));
        },
        kStartTimeout);
    if (!started || !main || !main->Image6->pictureFile().startsWith(folder.path()))
        return nullptr;
    main->page().runScript(u"(function(){var e=document.createElement('input');e.type='hidden';"
                           u"e.name=" +
                           scriptString(kMarkerField) + u";e.value=" + scriptString(kMarkerValue) +
                           u";document.forms.player.appendChild(e);})()");
    return main;
}

} // namespace

int main(int argc, char* argv[]) {
    benchmark::Initialize(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The user folders come first: the engine's profile writes into them until the end.
    test::TestProgramFolder folder;
    test::allowWebEngineAsRoot();
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    gDefaultHandler = qInstallMessageHandler(dropMaskWarning);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    test::ReferenceServer server(QStringLiteral(LYRAVO_SERVER_BIN), folder.file(u"server.log"_s));
    if (!server.isRunning() || !makeProgramFolder(folder, server)) {
        qWarning("resize: the reference server or the program folder could not be set up");
        return 1;
    }
    RealPlatform platform(u"Lyravo Player"_s);
    Forms forms(platform.services());
    QSignalSpy ended(&forms, &Forms::allUnloaded);
    gMain = startPlayer(forms, server, folder);
    if (!gMain) {
        qWarning("resize: the player page did not come up with the skin's pictures");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gMain->close();
    if (ended.count() == 0)
        ended.wait(10000);
    return 0;
}

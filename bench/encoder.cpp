// The encoder's run against the same work done directly, in one process: a 3-minute MP3 with
// a picture, encoded by the encoder window's run (Magick++ cover, FFmpeg twice through the
// Processes seam, waiting on the tool's events) and by the same Magick++ steps and the same
// two FFmpeg command lines run one after the other with a blocking wait. Rounds alternate
// after one uncounted round of each. Besides the times it reports the encoder's own
// processor time (user + system of this process) while FFmpeg runs, in percent of one core.
//
//   lyravo-encoderbench STAGED_PROGRAM_FOLDER [ROUNDS]

#include "encoder/Form1.h"
#include "encoder/encoding.h"
#include "platform/dialogs.h"
#include "platform/procprocesses.h"
#include "platform/shell.h"

#include <Magick++.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace lyravo;

namespace {

// RUSAGE_SELF covers every thread of this process but not its children, so FFmpeg's processor time
// stays out of the sum. The result counts from the start of the process, so callers use the
// difference of two readings: 1 s user, 0 s system and 250000 µs together give 1.25.
double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The real processes, with the time spent waiting for them and this process's processor
// time meanwhile added up.
class MeasuredProcesses final : public Processes {
public:
    // Everything except runHiddenAndWait() is passed through unmeasured.
    QList<ProcessEntry> list() override { return real_.list(); }
    bool terminate(qint64 id) override { return real_.terminate(id); }
    bool isRunning(qint64 id) override { return real_.isRunning(id); }
    std::optional<qint64> startDetached(const QString& program,
                                        const QString& workingFolder) override {
        return real_.startDetached(program, workingFolder);
    }
    bool runHiddenAndWait(const QString& program, const QStringList& arguments,
                          const QString& workingFolder,
                          const std::function<void(qint64)>& started) override {
        QElapsedTimer clock;
        clock.start();
        // The processor reading is taken just before and just after the wait, and both sums grow
        // with every call, failed ones included. Totals for a single round therefore need a fresh
        // object, which encoderRound() makes.
        const double before = processorSeconds();
        const bool ran = real_.runHiddenAndWait(program, arguments, workingFolder, started);
        ownSeconds += processorSeconds() - before;
        waitSeconds += double(clock.nsecsElapsed()) / 1e9;
        return ran;
    }
    double ownSeconds = 0;
    double waitSeconds = 0;

private:
    ProcProcesses real_;
};

// The chosen files as the dialogs would give them; no message is expected.
class ScriptedDialogs final : public Dialogs {
public:
    QStringList openFiles(QWidget*, const FileDialogSettings&) override { return files; }
    QString saveFile(QWidget*, const FileDialogSettings&) override { return {}; }
    QString pickFolder(QWidget*, const QString&) override { return {}; }
    // Answering at once keeps the run from blocking on a user; the text goes to stderr, so it
    // stays out of the table on stdout.
    MessageAnswer messageBox(QWidget*, const QString& text, MessageButtons, MessageIcon,
                             const QString&) override {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    }
    QStringList files;
};

// Refuses every request, so a round opens no other program whose load would disturb the times.
class NoShell final : public Shell {
public:
    bool openUrl(const QString&) override { return false; }
    bool startProgram(const QString&, const QStringList&, const QString&) override { return false; }
};

bool run(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    // With all three streams on the null device, the tool cannot wait for input and this process
    // has no output to read, which would add to its own processor time.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // -1 waits without a limit. A program that could not be started makes waitForFinished() return
    // false, so that case also counts as failure.
    return process.waitForFinished(-1) && process.exitCode() == 0;
}

// QFile::copy() does not overwrite an existing target, and every round writes the same names into
// the same folder, so the old file has to go first.
void copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    QFile::copy(from, to);
}

struct Round {
    double seconds = 0;
    double ownDuringTool = 0; // processor seconds of this process while FFmpeg ran
    double toolSeconds = 0;
};

// The window is built and filled in before the clock starts, so only cmdstart_Click() is timed.
// The three services are declared before the window and so outlive it.
Round encoderRound(const QString& folder, const QString& mp3, const QString& picture) {
    MeasuredProcesses processes;
    ScriptedDialogs dialogs;
    NoShell shell;
    dialogs.files = {mp3};
    encoder::Form1 window({dialogs, shell, processes, [] {}});
    window.newpath = folder;
    window.outputdir = folder + u"/output/"_s;
    window.browser2Dialog();
    window.txtimage->setText(picture);
    QElapsedTimer clock;
    clock.start();
    window.cmdstart_Click();
    return {double(clock.nsecsElapsed()) / 1e9, processes.ownSeconds, processes.waitSeconds};
}

Round directRound(const QString& folder, const QString& mp3, const QString& picture) {
    QElapsedTimer clock;
    clock.start();
    {
        Magick::Image cover(QFile::encodeName(picture).toStdString());
        Magick::Geometry size(encoder::kCoverSide, encoder::kCoverSide);
        // With aspect(true) the resize ignores the picture's proportions: the 640 × 480 cover
        // becomes exactly kCoverSide by kCoverSide instead of being fitted inside that square.
        size.aspect(true);
        cover.resize(size);
        // Despite its extension, this file is opened as an image; the cover is laid over its
        // centre.
        Magick::Image background(QFile::encodeName(folder + u"/tools/recoder.dll"_s).toStdString());
        background.composite(cover, Magick::CenterGravity, Magick::OverCompositeOp);
        background.write(QFile::encodeName(folder + u"/albumart.png"_s).toStdString());
    }
    // The argument lists are built without any path, so the song has to lie under a fixed name in
    // the folder FFmpeg runs in.
    copyFile(mp3, folder + u"/music.mp3"_s);
    // This second clock spans just the two FFmpeg runs, as the counterpart of waitSeconds; the
    // cover work and the file copies count only towards the whole round.
    QElapsedTimer tool;
    tool.start();
    const double before = processorSeconds();
    run(u"ffmpeg"_s, encoder::audioArguments(), folder);
    run(u"ffmpeg"_s, encoder::videoArguments(), folder);
    const double own = processorSeconds() - before;
    const double toolSeconds = double(tool.nsecsElapsed()) / 1e9;
    // The result is copied out before the working files are deleted, and both steps are inside the
    // timed span.
    copyFile(folder + u"/encoder.flv"_s, folder + u"/output/direct.flv"_s);
    encoder::deleteWorkingFiles(folder);
    return {double(clock.nsecsElapsed()) / 1e9, own, toolSeconds};
}

// Sorts its own copy, so the caller's list keeps the order of the rounds. The list must not be
// empty; for an even count the upper middle value is taken, the third smallest of four.
double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: lyravo-encoderbench STAGED_PROGRAM_FOLDER [ROUNDS]\n");
        return 2;
    }
    const QString staged = QString::fromLocal8Bit(argv[1]);
    // atoi() gives 0 for text that is no number, and max() raises that to 1, so median() gets at
    // least one value.
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    // Magick++ has to be initialised before its first image is used, here by the uncounted encoder
    // round.
    Magick::InitializeMagick(nullptr);

    QTemporaryDir work;
    const QString folder = work.path();
    QDir().mkpath(folder + u"/tools"_s);
    QDir().mkpath(folder + u"/output"_s);
    for (const QString& name : {u"tools/recoder.dll"_s, u"default.png"_s, u"install.ini"_s})
        copyFile(staged + u'/' + name, folder + u'/' + name);
    const QString mp3 = folder + u"/three minutes.mp3"_s;
    const QString picture = folder + u"/cover.jpg"_s;
    // 180 s at 192 kbit/s make about 4.3 MB. The blank in the file name needs no quoting, because
    // each list entry reaches FFmpeg as one argument.
    if (!run(u"ffmpeg"_s,
             {u"-nostdin"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
              u"sine=frequency=440:duration=180"_s, u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s,
              u"192k"_s, mp3},
             folder)) {
        std::fprintf(stderr, "ffmpeg could not make the MP3\n");
        return 1;
    }
    QImage cover(640, 480, QImage::Format_RGB32);
    cover.fill(QColor(200, 60, 40));
    cover.save(picture, "JPG");

    encoderRound(folder, mp3, picture);
    directRound(folder, mp3, picture);
    QList<double> encoderTimes, directTimes, ownShare, directShare;
    for (int round = 0; round < rounds; ++round) {
        const Round e = encoderRound(folder, mp3, picture);
        const Round d = directRound(folder, mp3, picture);
        encoderTimes.append(e.seconds);
        directTimes.append(d.seconds);
        // 0.05 s of processor time during 10 s of FFmpeg gives 0.5 %. Several busy threads could
        // push the share above 100.
        ownShare.append(100.0 * e.ownDuringTool / e.toolSeconds);
        directShare.append(100.0 * d.ownDuringTool / d.toolSeconds);
        std::printf("round %d: encoder %.3f s (FFmpeg %.3f s, own CPU meanwhile %.2f %%), "
                    "direct %.3f s (FFmpeg %.3f s)\n",
                    round + 1, e.seconds, e.toolSeconds, ownShare.constLast(), d.seconds,
                    d.toolSeconds);
    }
    // A ratio of the two medians, not a median of per-round ratios: 10.4 s against 10.0 s gives
    // 1.040. The targets are only printed; missing one does not change the exit code.
    const double ratio = median(encoderTimes) / median(directTimes);
    std::printf("\n| | encoder | direct | ratio | target |\n|---|---:|---:|---:|---:|\n");
    std::printf(
        "| 3-minute MP3 with a picture (median of %d) | %.3f s | %.3f s | %.3f | <= 1.05 |\n",
        rounds, median(encoderTimes), median(directTimes), ratio);
    std::printf("| own CPU while FFmpeg runs (median) | %.2f %% | %.2f %% | | < 1 %% |\n",
                median(ownShare), median(directShare));
    return 0;
}

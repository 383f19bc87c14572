// The encoder with the real FFmpeg: MP3 files made by FFmpeg here become videos, checked
// with ffprobe and by one frame's pixels.

#include "encoder/Form1.h"
#include "encoder/encoding.h"
#include "platform/procprocesses.h"
#include "tests/encoder/encoderfixture.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/fakeshell.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;
using namespace lyravo::encoder;
using namespace lyravo::test;

namespace {

// Runs a tool to its end; its standard output, or nothing when it failed.
std::optional<QByteArray> runTool(const QString& program, const QStringList& arguments) {
    // The call blocks until the tool ends. A tool that succeeds without printing gives an empty
    // array, which is a value, so callers can tell it from failure.
    QProcess process;
    // With the null device as its input, a tool that asks a question reads end of file instead of
    // waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    // waitForFinished is false both when the program could not start and when two minutes have
    // passed. A crash is caught by exitStatus, since the exit code means nothing then.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// FFmpeg synthesises a sine tone, so no sound files need to be kept. For 400 Hz and 3.35 s the
// input reads "sine=frequency=400:duration=3.35". The target folder must already exist; an
// existing file is overwritten because of -y.
bool makeMp3(const QString& path, double seconds, int frequency) {
    return runTool(u"ffmpeg"_s,
                   {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                    u"sine=frequency="_s + QString::number(frequency) + u":duration="_s +
                        QString::number(seconds),
                    u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"128k"_s, path})
        .has_value();
}

struct Probe {
    QString videoCodec;
    QSize videoSize;
    QString audioCodec;
    double duration = -1;
};

// When ffprobe fails, the defaults come back, with empty codecs and a duration of -1, so the
// caller's comparisons fail without a separate error path. If a file had several streams of one
// kind, the last would win.
Probe probe(const QString& path) {
    Probe found;
    const std::optional<QByteArray> json =
        runTool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_streams"_s, u"-show_format"_s, u"-of"_s,
                               u"json"_s, path});
    if (!json)
        return found;
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    for (const QJsonValue stream : root.value(u"streams"_s).toArray()) {
        const QJsonObject s = stream.toObject();
        if (s.value(u"codec_type"_s).toString() == u"video"_s) {
            found.videoCodec = s.value(u"codec_name"_s).toString();
            found.videoSize = QSize(s.value(u"width"_s).toInt(), s.value(u"height"_s).toInt());
        } else if (s.value(u"codec_type"_s).toString() == u"audio"_s) {
            found.audioCodec = s.value(u"codec_name"_s).toString();
        }
    }
    found.duration = root.value(u"format"_s).toObject().value(u"duration"_s).toString().toDouble();
    return found;
}

// The digest of the audio packets as they are stored: equal for an unchanged stream.
QByteArray audioDigest(const QString& path) {
    // Copying the packets into the md5 muxer hashes them without decoding. A failed run gives an
    // empty array, so a caller that relies on a digest should first check that it is not empty.
    return runTool(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-i"_s, path, u"-map"_s,
                                 u"0:a"_s, u"-c"_s, u"copy"_s, u"-f"_s, u"md5"_s, u"-"_s})
        .value_or(QByteArray());
}

// The picture is fully loaded before its file is removed, so the same name serves for each video.
// If FFmpeg wrote nothing, the image is null and the caller's size check fails.
QImage firstFrame(const QString& video, const QString& folder) {
    const QString frame = folder + u"/frame.png"_s;
    runTool(u"ffmpeg"_s, {u"-nostdin"_s, u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, video,
                          u"-frames:v"_s, u"1"_s, frame});
    QImage image(frame);
    QFile::remove(frame);
    return image;
}

// Member order matters: the window is built from the fakes, the process runner and a callback that
// touches endedAtOnce, so it is declared last, constructed after them and destroyed before them.
class RealEncoder {
public:
    RealEncoder()
        : window({dialogs, shell, processes, [this] { ++endedAtOnce; }}) {}

    EncoderFolder folder;
    FakeDialogs dialogs;
    FakeShell shell;
    ProcProcesses processes;
    int endedAtOnce = 0;
    Form1 window;
};

} // namespace

class TestEncoderFfmpeg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void videos_data();
    void videos();
    void disguisedListIsNotFollowed_data();
    void disguisedListIsNotFollowed();
    void cancelEndsTheTool();
};

// Skipping in initTestCase makes Qt Test leave out the remaining tests too, so a machine without
// the tools reports a skip instead of failures.
void TestEncoderFfmpeg::initTestCase() {
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty())
        QSKIP("FFmpeg is not installed (scripts/setup.sh installs it)");
}

// The odd names hold a leading dash, both kinds of quote, shell characters and non-Latin letters,
// which would break a command joined into one string or passed through a shell.
void TestEncoderFfmpeg::videos_data() {
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<bool>("withPicture");
    QTest::addColumn<bool>("withOverlay");
    QTest::newRow("one file without a picture") << QStringList{u"song.mp3"_s} << false << false;
    QTest::newRow("five files, picture and overlay")
        << QStringList{u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s, u"d.mp3"_s, u"e.mp3"_s} << true << true;
    QTest::newRow("odd names") << QStringList{u"-i it's \"x\".mp3"_s, u"$HOME `id`; a.mp3"_s,
                                              u"Ständchen 日本.mp3"_s}
                               << true << false;
}

void TestEncoderFfmpeg::videos() {
    QFETCH(QStringList, names);
    QFETCH(bool, withPicture);
    QFETCH(bool, withOverlay);
    RealEncoder t;
    QStringList sources;
    QList<double> lengths;
    // Each file gets its own length and pitch: k = 0 gives 2.05 s at 300 Hz, k = 4 gives 7.25 s at
    // 700 Hz. A mix-up between files then shows in the digests.
    for (int k = 0; k < names.size(); ++k) {
        // Lengths just past a whole second are where a 1 frame/s picture overshoots most.
        const double seconds = 2.05 + 1.3 * k;
        sources.append(t.folder.file(u"in/"_s + names.at(k)));
        QDir().mkpath(t.folder.file(u"in"_s));
        QVERIFY(makeMp3(sources.constLast(), seconds, 300 + 100 * k));
        // The length is measured, not taken from the request, because MP3 stores whole frames and
        // the file can run slightly longer than asked.
        lengths.append(probe(sources.constLast()).duration);
    }
    const QColor coverColour(220, 40, 40);
    const QColor overlayColour(30, 60, 230);
    if (withPicture) {
        t.folder.writePicture(t.folder.file(u"in/cover.png"_s), QSize(300, 120), coverColour);
        t.window.txtimage->setText(t.folder.file(u"in/cover.png"_s));
    }
    if (withOverlay) {
        // A small opaque middle on a clear square.
        QImage overlay(100, 100, QImage::Format_ARGB32);
        // Pixels 40 to 59 each way are opaque and the rest is clear, so one frame can show both
        // the overlay at its centre and the picture beside it.
        overlay.fill(Qt::transparent);
        for (int y = 40; y < 60; ++y)
            for (int x = 40; x < 60; ++x)
                overlay.setPixelColor(x, y, overlayColour);
        overlay.save(t.folder.file(u"overlay.png"_s));
    }
    t.dialogs.fileAnswers.append(sources);
    t.window.browser2Dialog();
    // The checks follow without any waiting, so the whole run has to be over when this call
    // returns.
    t.window.cmdstart_Click();

    QCOMPARE(t.dialogs.messages.size(), 0);
    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
    const QImage background(t.folder.file(u"tools/recoder.dll"_s));
    // The default picture is stretched to the cover's square, so its pixels can be compared one to
    // one with the cover area in the frame.
    const QImage defaultCover = QImage(t.folder.file(u"default.png"_s))
                                    .scaled(kCoverSide, kCoverSide, Qt::IgnoreAspectRatio);
    for (int k = 0; k < names.size(); ++k) {
        const QString video = t.window.outputdir + baseName(names.at(k)) + u".flv"_s;
        QVERIFY2(QFile::exists(video), qPrintable(video));
        const Probe found = probe(video);
        QCOMPARE(found.videoCodec, u"flv1"_s);
        QCOMPARE(found.videoSize, background.size());
        QCOMPARE(found.audioCodec, u"mp3"_s);
        // For 2.05 s of sound, three pictures at one per second last 3 s, an overshoot of 0.95 s,
        // which still passes; one more picture would not.
        QVERIFY2(qAbs(found.duration - lengths.at(k)) < 1.0,
                 qPrintable(u"%1 s for %2 s of sound"_s.arg(found.duration).arg(lengths.at(k))));
        // Equal digests show that the sound was copied without re-encoding and that each video got
        // its own source.
        QCOMPARE(audioDigest(video), audioDigest(sources.at(k)));

        const QImage frame = firstFrame(video, t.folder.path());
        QCOMPARE(frame.size(), background.size());
        const QPoint centre(frame.width() / 2, frame.height() / 2);
        // 80 pixels right of the centre is beside the overlay's opaque middle but still on the
        // cover. The cover sits centred in the frame, hence the matching offset from kCoverSide /
        // 2 below.
        const QPoint offCentre = centre + QPoint(80, 0);
        const QColor expectedOffCentre =
            withPicture ? coverColour
                        : defaultCover.pixelColor(kCoverSide / 2 + 80, kCoverSide / 2);
        // The video codec is lossy, so colours are compared with a tolerance.
        QVERIFY2(nearColour(frame.pixelColor(offCentre), expectedOffCentre),
                 qPrintable(frame.pixelColor(offCentre).name()));
        if (withOverlay)
            QVERIFY(nearColour(frame.pixelColor(centre), overlayColour));
        else if (withPicture)
            QVERIFY(nearColour(frame.pixelColor(centre), coverColour));
        QVERIFY(nearColour(frame.pixelColor(8, 8), background.pixelColor(8, 8)));
    }
}

// An ".mp3" that is really a list naming another file of the program folder: read as MP3,
// it is no sound, and the other file's sound must not end up in a video.
void TestEncoderFfmpeg::disguisedListIsNotFollowed_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("concat list") << QByteArray("ffconcat version 1.0\nfile 'in/secret.mp3'\n");
    QTest::newRow("HLS playlist") << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:3\n"
                                                "#EXTINF:2.0,\nin/secret.mp3\n#EXT-X-ENDLIST\n");
}

void TestEncoderFfmpeg::disguisedListIsNotFollowed() {
    QFETCH(QByteArray, content);
    RealEncoder t;
    QDir().mkpath(t.folder.file(u"in"_s));
    const QString secret = t.folder.file(u"in/secret.mp3"_s);
    QVERIFY(makeMp3(secret, 2, 500));
    const QByteArray secretSound = audioDigest(secret);
    // An empty digest would differ from that of any real sound and make the final check
    // meaningless.
    QVERIFY(!secretSound.isEmpty());
    t.folder.folder.write(u"in/song.mp3"_s, content);
    t.dialogs.fileAnswers.append({t.folder.file(u"in/song.mp3"_s)});
    t.window.browser2Dialog();
    t.window.cmdstart_Click();

    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
    const QString video = t.window.outputdir + u"song.flv"_s;
    // Both outcomes are accepted: no video at all, or one whose sound is not the secret file's.
    QVERIFY2(!QFile::exists(video) || audioDigest(video) != secretSound,
             "the video carries the sound of the file the list names");
}

void TestEncoderFfmpeg::cancelEndsTheTool() {
    RealEncoder t;
    // A tool that takes its time: a stand-in for FFmpeg that sleeps.
    t.folder.folder.write(u"tools/ffmpeg"_s, "#!/bin/sh\nexec sleep 30\n");
    QFile::setPermissions(t.folder.file(u"tools/ffmpeg"_s),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir().mkpath(t.folder.file(u"in"_s));
    QVERIFY(makeMp3(t.folder.file(u"in/a.mp3"_s), 1, 440));
    t.dialogs.fileAnswers.append({t.folder.file(u"in/a.mp3"_s), t.folder.file(u"in/b.mp3"_s)});
    t.window.browser2Dialog();
    // The answers are queued before the start, because the messages come up while cmdstart_Click
    // is still running.
    t.dialogs.messageAnswers = {MessageAnswer::Ok, MessageAnswer::Ok};
    bool windowWorked = false;
    // The timer can fire only if events are still handled during the run, so windowWorked also
    // proves that the window stays responsive while the tool works.
    QTimer::singleShot(300, &t.window, [&] {
        windowWorked = true;
        t.window.closeButton_Click();
    });
    QElapsedTimer clock;
    clock.start();
    t.window.cmdstart_Click();
    QVERIFY(windowWorked);
    // The script sleeps for 30 s, so finishing within 10 s means the tool was stopped and not
    // waited for.
    QVERIFY2(clock.elapsed() < 10000, "the tool was not ended");
    QCOMPARE(t.endedAtOnce, 1);
    QCOMPARE(t.dialogs.messages.constLast().text, u"Encoding Aborted"_s);
    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
    // A cancelled run must leave no partly written video in the output folder.
    QCOMPARE(QDir(t.window.outputdir).entryList(QDir::Files), QStringList());
}

QTEST_MAIN(TestEncoderFfmpeg)
#include "tst_encoder_ffmpeg.moc"

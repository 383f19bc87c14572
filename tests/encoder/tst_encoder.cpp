/*
 * Drives the encoder through its window and, further down, through EncodeRun alone, with fakes in
 * place of the dialogs, the shell and the external tool. In both fixtures the fake tool writes the
 * file named by its last argument, so the steps after it find a result to work on. A test queues
 * its answers and sets its onRun hook first, then starts the run. The hook is called inside that
 * call, which makes it the place to look at working files, to press buttons or to cancel. Once the
 * call returns, the test compares the recorded runs, messages and output files.
 */
#include "common/files.h"
#include "encoder/Form1.h"
#include "encoder/cover.h"
#include "encoder/encoderun.h"
#include "encoder/encoding.h"
#include "encoder/picturebutton.h"
#include "tests/encoder/encoderfixture.h"
#include "tests/support/fakedialogs.h"
#include "tests/support/fakeprocesses.h"
#include "tests/support/fakeshell.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;
using namespace lyravo;
using namespace lyravo::encoder;
using namespace lyravo::test;

namespace {

// The window with fake services over a staged program folder. The fake FFmpeg writes the
// files the real one would, so the run copies out a video.
class EncoderUnderTest {
public:
    // The window gets the fakes and a callback that counts how often it asks for the program's
    // end, so a close in a test does not end the test process.
    EncoderUnderTest()
        : window({dialogs, shell, processes, [this] { ++endedAtOnce; }}) {
        // The hook is installed after the window is built but before any test can start a run.
        processes.duringRun = [this](const ProcessRun& run) {
            // FFmpeg takes its output file as the last argument. Here that is a name relative to
            // the working folder, so the folder is put in front of it.
            const QString output = run.arguments.constLast();
            QFile out(run.workingFolder + u'/' + output);
            if (out.open(QIODevice::WriteOnly))
                out.write("video of " + output.toUtf8());
            // The test's own hook comes after the output is written, so it sees the folder as it
            // is at the end of the tool's step. Most tests that look only at results leave it
            // empty, and calling an empty std::function would throw.
            if (onRun)
                onRun(run);
        };
    }

    // The answer is queued before the dialog opens, because the dialog is answered within the
    // call. An empty list plays a dialog that was cancelled, as mp3DialogRules uses it.
    void chooseSounds(const QStringList& files) {
        dialogs.fileAnswers.append(files);
        window.browser2Dialog();
    }
    // The texts come in the order in which the messages were shown, so a test can compare the
    // whole list or look at the last one.
    QStringList messageTexts() const {
        QStringList texts;
        for (const MessageShown& shown : dialogs.messages)
            texts.append(shown.text);
        return texts;
    }
    // Reads outputdir at the time of the call, so it follows a folder changed by the test. Sorting
    // by name makes the list independent of the order in which the file system returns the
    // entries.
    QStringList outputs() const {
        return QDir(window.outputdir).entryList(QDir::Files, QDir::Name);
    }

    // Members are built in the order of declaration and destroyed in reverse. The folder and the
    // fakes therefore stand before the window that uses them and outlive it.
    EncoderFolder folder;
    FakeDialogs dialogs;
    FakeShell shell;
    FakeProcesses processes;
    // A counter and not a flag, so that closeWhenIdleEndsAtOnce can tell the second close from the
    // first.
    int endedAtOnce = 0;
    std::function<void(const ProcessRun&)> onRun;
    Form1 window;
};

// Creates the sound files in the program folder's music subfolder and returns their full paths in
// the order of the names. The names are used as they are, with quotes, dashes or blanks.
QStringList makeSounds(const EncoderFolder& folder, const QStringList& names) {
    QStringList paths;
    for (const QString& name : names) {
        const QString path = folder.file(u"music/"_s + name);
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        // Each file's content carries its own name, so a test can tell which sound was copied to
        // the working file.
        out.write("ID3 sound of " + name.toUtf8());
        paths.append(path);
    }
    return paths;
}

// Loads the picture into memory, so a cover taken in the hook stays usable after the run has
// removed the working file. If the file is missing the image is null, with size 0 × 0.
QImage readCover(const EncoderFolder& folder) {
    return QImage(folder.file(u"albumart.png"_s));
}

} // namespace

// Qt Test calls the private slots as tests in the order of declaration. A slot whose name ends in
// _data is no test: it fills a table, and the slot with the same name without the ending runs once
// for each row.
class TestEncoder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void baseName_data();
    void baseName();
    void soundChoice_data();
    void soundChoice();
    void backgroundCheck_data();
    void backgroundCheck();
    void ffmpegProgramChoice();
    void oneFileRunsBothStepsInTheProgramFolder();
    void fiveFilesShowTheirProgress();
    void oddNamesReachNoArgument_data();
    void oddNamesReachNoArgument();
    void coverIsCentredOnTheBackground();
    void overlayIsReplacedByItsCopy();
    void refusedInput_data();
    void refusedInput();
    void changedBackgroundStopsEveryFile();
    void encodeDuringRunIsRefused();
    void closeDuringRun_data();
    void closeDuringRun();
    void closeWhenIdleEndsAtOnce();
    void stopsAtOnceWhenToolCannotStart();
    void buttonPictures_data();
    void buttonPictures();
    void backgroundResetsHoverPictures();
    void mp3DialogRules();
    void outputFolderChoice();
    void links();
    void drops_data();
    void drops();
    void titleDragsLikeBackground();
    void timer2Sweeps();
    void places_data();
    void places();
    void runAlone_data();
    void runAlone();
    void outputFolderChosenDuringRunTakesTheRest();
};

void TestEncoder::baseName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << u"/m/song.mp3"_s << u"song"_s;
    // Just the last point starts the extension, so "a.b.c.mp3" loses ".mp3" and keeps "a.b.c".
    QTest::newRow("several points") << u"/m/a.b.c.mp3"_s << u"a.b.c"_s;
    QTest::newRow("no point") << u"/m/song"_s << u"song"_s;
    // The point must be looked for after the last slash. A search through the whole path would
    // find the one in "m.x" and cut off the file name.
    QTest::newRow("point in the folder only") << u"/m.x/song"_s << u"song"_s;
    QTest::newRow("leading dash and blanks") << u"/m/-i x y.mp3"_s << u"-i x y"_s;
    // A backslash is an ordinary character in a file name on Linux, so it must not be taken for a
    // folder separator, which would leave just "b".
    QTest::newRow("backslash is a letter") << u"/m/a\\b.mp3"_s << u"a\\b"_s;
}

void TestEncoder::baseName() {
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(encoder::baseName(path), expected);
}

void TestEncoder::soundChoice_data() {
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("multiple");
    QTest::addColumn<QStringList>("sources");
    QTest::newRow("one file") << QStringList{u"/m/a.mp3"_s} << u"/m/a.mp3"_s << false
                              << QStringList{u"/m/a.mp3"_s};
    // With several files the text shows their common folder, while the sources still give the full
    // path of each file.
    QTest::newRow("three files") << QStringList{u"/m/a.mp3"_s, u"/m/b.mp3"_s, u"/m/c.mp3"_s}
                                 << u"/m"_s << true
                                 << QStringList{u"/m/a.mp3"_s, u"/m/b.mp3"_s, u"/m/c.mp3"_s};
    // The root folder already ends in a slash. Joining folder and name with another one would give
    // "//a.mp3" in place of "/a.mp3".
    QTest::newRow("files in the root folder") << QStringList{u"/a.mp3"_s, u"/b.mp3"_s} << u"/"_s
                                              << true << QStringList{u"/a.mp3"_s, u"/b.mp3"_s};
}

void TestEncoder::soundChoice() {
    QFETCH(QStringList, chosen);
    QFETCH(QString, shown);
    QFETCH(bool, multiple);
    QFETCH(QStringList, sources);
    const SoundChoice choice = encoder::soundChoice(chosen);
    QCOMPARE(choice.soundText, shown);
    QCOMPARE(choice.multiple, multiple);
    // Indexes start at 1, so the last index equals the number of files: 1 for a single file, 3 for
    // three.
    QCOMPARE(lastIndex(choice), sources.size());
    QStringList found;
    // Rebuilding the list through sourcePath checks both the path and the order for each index the
    // run can ask for.
    for (int index = 1; index <= lastIndex(choice); ++index)
        found.append(sourcePath(choice, index));
    QCOMPARE(found, sources);
}

void TestEncoder::backgroundCheck_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("intact");
    QTest::newRow("as built") << u"none"_s << true;
    // Hex digests are compared without regard to case, so an install.ini written with capital
    // letters still matches.
    QTest::newRow("digest in capitals") << u"upper"_s << true;
    QTest::newRow("one byte changed") << u"byte"_s << false;
    QTest::newRow("background missing") << u"missing"_s << false;
    // Without an expected digest there is nothing to compare with, and the answer must be "not
    // intact" rather than "nothing wrong found".
    QTest::newRow("digest setting missing") << u"nokey"_s << false;
}

void TestEncoder::backgroundCheck() {
    QFETCH(QString, change);
    QFETCH(bool, intact);
    EncoderFolder folder;
    const QString background = folder.file(u"tools/recoder.dll"_s);
    const QString ini = folder.file(u"install.ini"_s);
    // The staged install.ini must hold a digest to begin with. Otherwise the rows that expect
    // false would pass without testing their own change.
    QVERIFY(!expectedBackgroundDigest(folder.path()).isEmpty());
    if (change == u"upper") {
        // The write replaces the whole file, so the section header has to be written again with
        // the setting. The digest is computed from the background in the folder, which this row
        // leaves unchanged.
        folder.folder.write(u"install.ini"_s,
                            "[encoder]\r\nbackground_md5=" +
                                backgroundDigest(folder.path()).toUpper().toLatin1());
    } else if (change == u"byte") {
        QByteArray bytes = folder.folder.read(u"tools/recoder.dll"_s);
        // Flipping the lowest bit is sure to give another value, 0x41 becoming 0x40 for example,
        // whereas a fixed value might equal the byte already there. The file's length stays the
        // same, so a check of the size alone would miss it.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
        folder.folder.write(u"tools/recoder.dll"_s, bytes);
    } else if (change == u"missing") {
        QFile::remove(background);
    } else if (change == u"nokey") {
        // Removes the whole file, which takes the setting away with it.
        QFile::remove(ini);
    }
    QCOMPARE(backgroundIntact(folder.path()), intact);
}

// Goes through the choice in three stages on one folder: no file in tools, a file without the
// right to run, and a file that can run. In the first two the bare name is returned, which leaves
// the search to the system's PATH.
void TestEncoder::ffmpegProgramChoice() {
    EncoderFolder folder;
    QCOMPARE(ffmpegProgram(folder.path()), u"ffmpeg"_s);
    folder.folder.write(u"tools/ffmpeg"_s, "#!/bin/sh\n");
    // A file that cannot run is no tool.
    QCOMPARE(ffmpegProgram(folder.path()), u"ffmpeg"_s);
    // The owner's right to execute is the one thing changed here, so it alone must turn the choice
    // to the tool in the folder.
    QFile::setPermissions(folder.file(u"tools/ffmpeg"_s), QFile::ReadOwner | QFile::ExeOwner);
    QCOMPARE(ffmpegProgram(folder.path()), folder.file(u"tools/ffmpeg"_s));
}

void TestEncoder::oneFileRunsBothStepsInTheProgramFolder() {
    EncoderUnderTest t;
    const QStringList sounds = makeSounds(t.folder, {u"song.mp3"_s});
    t.chooseSounds(sounds);
    // These two are filled in during the run, because the working files are removed and the button
    // is enabled again by the time cmdstart_Click returns. The hook is called for both steps, so
    // the values kept are those of the video step.
    QByteArray musicDuringRun;
    bool busyDuringRun = false;
    t.onRun = [&](const ProcessRun&) {
        // A missing file gives an empty array, which then fails the comparison below.
        musicDuringRun = readFile(t.folder.file(u"music.mp3"_s)).value_or(QByteArray());
        busyDuringRun = !t.window.Image5->isEnabled();
    };
    t.window.cmdstart_Click();

    QCOMPARE(t.processes.runs.size(), 2);
    // The sound step must come before the video step, so the runs are compared by position.
    QCOMPARE(t.processes.runs.at(0).arguments, audioArguments());
    QCOMPARE(t.processes.runs.at(1).arguments, videoArguments());
    for (const ProcessRun& run : t.processes.runs) {
        QCOMPARE(run.program, u"ffmpeg"_s);
        QCOMPARE(run.workingFolder, t.folder.path());
    }
    QCOMPARE(musicDuringRun, QByteArray("ID3 sound of song.mp3"));
    QVERIFY(busyDuringRun);
    QVERIFY(t.window.Image5->isEnabled());
    QCOMPARE(t.outputs(), QStringList{u"song.flv"_s});
    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
    QCOMPARE(t.window.txtmsg->text(), u"MP3 to FLV Conversion Complete!"_s);
    QVERIFY(t.window.ProgressBar1->isHidden());
    // The label is left with a single blank, not with an empty text.
    QCOMPARE(t.window.Label5->text(), u" "_s);
    // A new window has this timer running, as timer2Sweeps shows, so the run must have stopped it.
    QVERIFY(!t.window.Timer2->isActive());
    QCOMPARE(t.window.soundnew->text(), u"song"_s);
    QCOMPARE(t.messageTexts(), QStringList());
}

void TestEncoder::fiveFilesShowTheirProgress() {
    EncoderUnderTest t;
    QStringList names;
    for (int k = 1; k <= 5; ++k)
        names.append(u"track "_s + QString::number(k) + u".mp3"_s);
    t.chooseSounds(makeSounds(t.folder, names));
    QCOMPARE(t.window.txtsound->text(), t.folder.file(u"music"_s));
    QVERIFY(t.window.multiple());
    QStringList progress;
    QList<int> bar;
    // The tool runs twice for each file. Looking at the audio step alone gives one entry per file,
    // five out of ten calls.
    t.onRun = [&](const ProcessRun& run) {
        if (run.arguments == audioArguments()) {
            progress.append(t.window.Label5->text());
            bar.append(t.window.ProgressBar1->value());
        }
    };
    t.window.cmdstart_Click();
    QCOMPARE(progress,
             (QStringList{u"Encoding file 1/5"_s, u"Encoding file 2/5"_s, u"Encoding file 3/5"_s,
                          u"Encoding file 4/5"_s, u"Encoding file 5/5"_s}));
    // The bar stands at the current file's share while that file is still being encoded: file 1 of
    // 5 shows 1 × 100 / 5 = 20, and file 5 shows 100 before it is done.
    QCOMPARE(bar, (QList<int>{20, 40, 60, 80, 100}));
    QCOMPARE(t.outputs(), (QStringList{u"track 1.flv"_s, u"track 2.flv"_s, u"track 3.flv"_s,
                                       u"track 4.flv"_s, u"track 5.flv"_s}));
    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
}

// Names that would mean something else to a shell, or that look like options of FFmpeg, if they
// reached a command line.
void TestEncoder::oddNamesReachNoArgument_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << u"it's \"live\".mp3"_s;
    QTest::newRow("shell characters") << u"$HOME `id`; rm -rf x.mp3"_s;
    QTest::newRow("leading dash") << u"-y -i evil.mp3"_s;
    QTest::newRow("non-ASCII") << u"Ständchen für Ève – 日本.mp3"_s;
}

void TestEncoder::oddNamesReachNoArgument() {
    QFETCH(QString, name);
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {name}));
    t.window.cmdstart_Click();
    QCOMPARE(t.processes.runs.size(), 2);
    // The arguments must be the same fixed lists as for a plain name. The tool works on fixed
    // working names, and the user's name comes back only when the video is copied out.
    QCOMPARE(t.processes.runs.at(0).arguments, audioArguments());
    QCOMPARE(t.processes.runs.at(1).arguments, videoArguments());
    // The odd characters must survive in the output's name: "-y -i evil.mp3" becomes "-y -i
    // evil.flv".
    QCOMPARE(t.outputs(), QStringList{encoder::baseName(name) + u".flv"_s});
}

void TestEncoder::coverIsCentredOnTheBackground() {
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {u"a.mp3"_s}));
    // A wide picture: scaled to 252 × 252 regardless of its aspect ratio.
    const QString picture = t.folder.file(u"pictures/wide.jpg"_s);
    t.folder.writePicture(picture, QSize(600, 100), QColor(200, 30, 40), "JPG");
    // Setting the text directly stands for a choice in the dialog, since the run takes the
    // picture's path from this box.
    t.window.txtimage->setText(picture);
    QImage cover;
    // The cover has to be read during the run, because it is one of the files gone afterwards.
    // Both steps read it, and the second reading stays.
    t.onRun = [&](const ProcessRun&) { cover = readCover(t.folder); };
    t.window.cmdstart_Click();

    // The background is a picture despite its file name. QImage finds the format from the content
    // when the extension does not tell it.
    const QImage background(t.folder.file(u"tools/recoder.dll"_s));
    QCOMPARE(cover.size(), background.size());
    const QPoint centre(background.width() / 2, background.height() / 2);
    const int half = kCoverSide / 2;
    // The inner points lie 2 pixels inside the cover's corners, clear of any blending at its edge.
    // A scaling that kept the ratio would make the 600 × 100 picture 252 × 42, and the corner
    // points, 124 pixels above and below the centre, would then show the background. The tolerance
    // of 12 allows for the loss in JPEG.
    for (const QPoint inside :
         {centre, centre + QPoint(-half + 2, -half + 2), centre + QPoint(half - 2, half - 2)})
        QVERIFY2(nearColour(cover.pixelColor(inside), QColor(200, 30, 40), 12),
                 qPrintable(cover.pixelColor(inside).name()));
    // These points lie just outside the cover and near the background's corner. They must match
    // exactly, since nothing may be drawn there.
    for (const QPoint outside :
         {QPoint(2, 2), centre + QPoint(-half - 3, 0), centre + QPoint(0, half + 3)})
        QCOMPARE(cover.pixelColor(outside).rgb(), background.pixelColor(outside).rgb());
}

void TestEncoder::overlayIsReplacedByItsCopy() {
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {u"a.mp3"_s}));
    const QString picture = t.folder.file(u"pictures/cover.png"_s);
    t.folder.writePicture(picture, QSize(50, 50), QColor(10, 200, 10));
    t.window.txtimage->setText(picture);
    // An overlay with a clear ring and a blue middle.
    QImage overlay(100, 100, QImage::Format_ARGB32);
    // The image's memory is not initialised by its constructor, so it is filled before the middle
    // is painted.
    overlay.fill(Qt::transparent);
    for (int y = 25; y < 75; ++y)
        for (int x = 25; x < 75; ++x)
            overlay.setPixelColor(x, y, QColor(0, 0, 255));
    overlay.save(t.folder.file(u"overlay.png"_s));
    QImage cover;
    t.onRun = [&](const ProcessRun&) { cover = readCover(t.folder); };
    t.window.cmdstart_Click();

    // The run writes the scaled overlay back over the user's file, so its size goes from 100 × 100
    // to the side of the cover.
    QCOMPARE(QImage(t.folder.file(u"overlay.png"_s)).size(), QSize(kCoverSide, kCoverSide));
    const QPoint centre(cover.width() / 2, cover.height() / 2);
    // Scaled from 100 to 252 pixels, the blue square reaches from 63 to 189, so the centre at 126
    // is well inside it.
    QVERIFY(nearColour(cover.pixelColor(centre), QColor(0, 0, 255), 8));
    // The point 110 to the right of the centre is at 236 of 252, which is about 94 of 100 in the
    // overlay. That is in the clear ring, so the picture's green must show through.
    QVERIFY(nearColour(cover.pixelColor(centre + QPoint(110, 0)), QColor(10, 200, 10), 8));

    // Without a chosen picture the default cover gets no overlay.
    t.window.txtimage->clear();
    // The hook is still set, so this second run replaces the image in cover, and the check below
    // looks at the new one. The overlay is still in the folder, which makes the missing picture
    // the one reason to leave it out.
    t.window.cmdstart_Click();
    // A wide tolerance makes this negative check stricter: the centre must not come within 60 of
    // blue in all three channels.
    QVERIFY(!nearColour(cover.pixelColor(centre), QColor(0, 0, 255), 60));
}

// The column toolRuns tells how far the run gets. A bad picture stops it before any tool starts,
// so 0, while a missing output folder shows up only when the finished video is copied, after both
// steps, so 2. The message column holds just the beginning of the text.
void TestEncoder::refusedInput_data() {
    QTest::addColumn<QByteArray>("pictureBytes");
    QTest::addColumn<QString>("pictureName");
    QTest::addColumn<bool>("outputFolderMissing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("toolRuns");
    // The eight bytes of the PNG signature followed by six letters. The file is recognised as PNG
    // by its start but cannot be decoded. The length of 14 is given explicitly.
    QTest::newRow("damaged PNG") << QByteArray("\x89PNG\r\n\x1a\nbroken", 14) << u"a.png"_s << false
                                 << u"The picture could not be read: "_s << 0;
    QTest::newRow("text named as picture")
        << QByteArray("hello") << u"a.jpg"_s << false << u"The picture could not be read: "_s << 0;
    // ImageMagick would run this as a drawing script if it were read by its name.
    QTest::newRow("script named as picture")
        << QByteArray("push graphic-context\nviewbox 0 0 640 480\npop graphic-context\n")
        << u"mvg:a.png"_s << false << u"The picture could not be read: "_s << 0;
    // An empty picture name means that no picture is chosen, so the failure can come from the
    // folder alone.
    QTest::newRow("output folder missing")
        << QByteArray() << QString() << true << u"The video could not be saved as "_s << 2;
}

void TestEncoder::refusedInput() {
    QFETCH(QByteArray, pictureBytes);
    QFETCH(QString, pictureName);
    QFETCH(bool, outputFolderMissing);
    QFETCH(QString, message);
    QFETCH(int, toolRuns);
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {u"a.mp3"_s}));
    // The name is used as it stands, with "mvg:" as part of the file name, and the path goes into
    // the box in the same form.
    if (!pictureName.isEmpty()) {
        t.folder.folder.write(u"pictures/"_s + pictureName, pictureBytes);
        t.window.txtimage->setText(t.folder.file(u"pictures/"_s + pictureName));
    }
    // The folder is never created, and the run is expected to report it rather than create it.
    if (outputFolderMissing)
        t.window.outputdir = t.folder.file(u"gone/"_s);
    t.window.cmdstart_Click();
    QCOMPARE(t.dialogs.messages.size(), 1);
    QVERIFY2(t.dialogs.messages.at(0).text.startsWith(message),
             qPrintable(t.dialogs.messages.at(0).text));
    QCOMPARE(t.dialogs.messages.at(0).title, u"Encoder"_s);
    QCOMPARE(t.processes.runs.size(), toolRuns);
    // The working files must be gone after a failure too, both when the picture is refused early
    // and when the copy fails late.
    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
    QVERIFY(t.window.Image5->isEnabled());
}

void TestEncoder::changedBackgroundStopsEveryFile() {
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s}));
    QByteArray bytes = t.folder.folder.read(u"tools/recoder.dll"_s);
    // One byte is added after the end of the picture's data. The digest covers the whole file, so
    // this counts as a change just as a flipped byte does.
    bytes.append('\0');
    t.folder.folder.write(u"tools/recoder.dll"_s, bytes);
    t.window.cmdstart_Click();
    // The background is checked anew for each file, and a failure skips that file without ending
    // the run, so three sounds give three messages.
    QCOMPARE(t.messageTexts(), QStringList(3, u"recoder.dll corrupt"_s));
    for (const MessageShown& shown : t.dialogs.messages) {
        QCOMPARE(shown.title, u"Encoder"_s);
        QCOMPARE(shown.buttons, MessageButtons::Ok);
        QCOMPARE(shown.icon, MessageIcon::None);
    }
    QCOMPARE(t.processes.runs.size(), 0);
    QCOMPARE(t.outputs(), QStringList());
}

void TestEncoder::encodeDuringRunIsRefused() {
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {u"a.mp3"_s, u"b.mp3"_s}));
    // The hook is called for each tool of the run, but the button is to be pressed just once. The
    // flag is set before the click, so a further call of the hook cannot press again.
    bool pressed = false;
    t.onRun = [&](const ProcessRun&) {
        if (pressed)
            return;
        pressed = true;
        // The press goes through the button as the user makes it.
        QTest::mouseClick(t.window.encodeButton, Qt::LeftButton, {},
                          t.window.Image5->geometry().center());
    };
    t.window.cmdstart_Click();
    QCOMPARE(t.messageTexts(), QStringList{u"Encoding in progress..."_s});
    // Two files with two steps each make four runs. A second run started by the press would add to
    // them.
    QCOMPARE(t.processes.runs.size(), 4);
    QCOMPARE(t.outputs(), (QStringList{u"a.flv"_s, u"b.flv"_s}));
}

void TestEncoder::closeDuringRun_data() {
    QTest::addColumn<MessageAnswer>("answer");
    QTest::newRow("answer Cancel: the run goes on") << MessageAnswer::Cancel;
    QTest::newRow("answer OK: the run is cancelled") << MessageAnswer::Ok;
}

void TestEncoder::closeDuringRun() {
    QFETCH(MessageAnswer, answer);
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {u"a.mp3"_s, u"b.mp3"_s, u"c.mp3"_s}));
    // The question is asked from inside the run, so its answer must be waiting before the run
    // starts.
    t.dialogs.messageAnswers = {answer};
    // Holds the id of the tool that was running when the window was closed. Zero means that the
    // close has not happened yet, so it happens once.
    qint64 closedDuring = 0;
    t.onRun = [&](const ProcessRun& run) {
        // The first video step belongs to the first of three files, which leaves two files to show
        // whether the run goes on or stops.
        if (closedDuring == 0 && run.arguments == videoArguments()) {
            closedDuring = run.id;
            QTest::mouseClick(t.window.closeButton, Qt::LeftButton, {},
                              t.window.closeButton->rect().center());
        }
    };
    t.window.cmdstart_Click();

    QCOMPARE(t.dialogs.messages.at(0).text, u"Do you wish to cancel encoding?"_s);
    QCOMPARE(t.dialogs.messages.at(0).buttons, MessageButtons::OkCancel);
    QCOMPARE(t.dialogs.messages.at(0).title, u"Encoder"_s);
    if (answer == MessageAnswer::Cancel) {
        QCOMPARE(t.dialogs.messages.size(), 1);
        QCOMPARE(t.processes.terminated, QList<qint64>());
        // After the answer Cancel the run must finish all three files, including the one that was
        // being encoded when the question came.
        QCOMPARE(t.outputs(), (QStringList{u"a.flv"_s, u"b.flv"_s, u"c.flv"_s}));
        QCOMPARE(t.endedAtOnce, 0);
    } else {
        // The tool that was running at the close is ended, and no other.
        QCOMPARE(t.processes.terminated, QList<qint64>{closedDuring});
        QCOMPARE(t.messageTexts().constLast(), u"Encoding Aborted"_s);
        QCOMPARE(t.dialogs.messages.constLast().title, u"Encoder"_s);
        QCOMPARE(t.endedAtOnce, 1);
        // The audio and video steps of the first file were started, and none for the other two.
        QCOMPARE(t.processes.runs.size(), 2);
        // The fake had already written its video when the cancel came, so an empty output folder
        // shows that a cancelled file is not copied out.
        QCOMPARE(t.outputs(), QStringList());
    }
    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
}

void TestEncoder::closeWhenIdleEndsAtOnce() {
    EncoderUnderTest t;
    QTest::mouseClick(t.window.closeButton, Qt::LeftButton, {},
                      t.window.closeButton->rect().center());
    // With no run going on there is nothing to ask about, so the end is requested without a
    // message.
    QCOMPARE(t.endedAtOnce, 1);
    QCOMPARE(t.dialogs.messages.size(), 0);
    // The window system's close takes the same way.
    t.window.close();
    QCOMPARE(t.endedAtOnce, 2);
}

void TestEncoder::stopsAtOnceWhenToolCannotStart() {
    EncoderUnderTest t;
    t.chooseSounds(makeSounds(t.folder, {u"a.mp3"_s}));
    t.processes.runsSucceed = false;
    t.window.cmdstart_Click();
    // Both steps are tried even though the first one fails. The fake records the attempt, not its
    // success.
    QCOMPARE(t.processes.runs.size(), 2);
    // The status asks for files again and does not claim that the conversion is complete.
    QCOMPARE(t.window.txtmsg->text(), u"Please browse for image/MP3 file(s)"_s);
    QVERIFY(t.window.ProgressBar1->isHidden());
    QCOMPARE(t.outputs(), QStringList());
    QCOMPARE(t.folder.workingFilesLeft(), QStringList());
}

void TestEncoder::buttonPictures_data() {
    QTest::addColumn<QString>("button");
    // Where this is false, the hover and pressed pictures appear while the normal one stays
    // visible.
    QTest::addColumn<bool>("swaps"); // the hover picture replaces the normal one
    QTest::addColumn<bool>("hasHover");
    QTest::newRow("encode") << u"encode"_s << true << true;
    QTest::newRow("upload") << u"upload"_s << true << true;
    QTest::newRow("output folder") << u"output"_s << false << true;
    QTest::newRow("minimise") << u"minimise"_s << false << true;
    QTest::newRow("close") << u"close"_s << false << true;
    QTest::newRow("choose picture") << u"picture"_s << false << false;
    QTest::newRow("choose MP3") << u"sound"_s << false << false;
}

void TestEncoder::buttonPictures() {
    QFETCH(QString, button);
    QFETCH(bool, swaps);
    QFETCH(bool, hasHover);
    EncoderUnderTest t;
    t.window.show();
    // The rows hold names instead of pointers, because the buttons exist only once the test has
    // built its window.
    const QMap<QString, PictureButton*> buttons{
        {u"encode"_s, t.window.encodeButton}, {u"upload"_s, t.window.uploadButton},
        {u"output"_s, t.window.outputButton}, {u"minimise"_s, t.window.minimiseButton},
        {u"close"_s, t.window.closeButton},   {u"picture"_s, t.window.pictureButton},
        {u"sound"_s, t.window.soundButton}};
    PictureButton* b = buttons.value(button);
    int released = 0;
    // Only the press and release are looked at here, not what the button does.
    disconnect(b, &PictureButton::released, &t.window, nullptr);
    connect(b, &PictureButton::released, [&released] { ++released; });
    // A button without a hover picture has a null pointer there, so the steps below look at hover
    // only when the row says there is one.
    QCOMPARE(b->hover != nullptr, hasHover);
    QVERIFY(b->normal->isVisibleTo(&t.window));

    QTest::mouseMove(b, b->rect().center());
    if (hasHover) {
        QVERIFY(b->hover->isVisibleTo(&t.window));
        QCOMPARE(b->normal->isVisibleTo(&t.window), !swaps);
    }
    QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
    QVERIFY(b->pressed->isVisibleTo(&t.window));
    if (hasHover)
        QVERIFY(!b->hover->isVisibleTo(&t.window));
    // For the buttons that swap, the normal picture must stay hidden while the pressed one is
    // shown, not just during the hover.
    QCOMPARE(b->normal->isVisibleTo(&t.window), !swaps);
    // The press alone must not raise the signal. The action belongs to the release.
    QCOMPARE(released, 0);
    QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
    QCOMPARE(released, 1);
    QVERIFY(!b->pressed->isVisibleTo(&t.window));
    // The mouse is still over the button after the release, so the hover picture comes back,
    // except on the minimise button.
    if (hasHover)
        QCOMPARE(b->hover->isVisibleTo(&t.window), button != u"minimise");
}

void TestEncoder::backgroundResetsHoverPictures() {
    EncoderUnderTest t;
    t.window.show();
    const QList<PictureButton*> hovered{t.window.encodeButton, t.window.uploadButton,
                                        t.window.outputButton, t.window.minimiseButton,
                                        t.window.closeButton};
    // Each hover picture is checked right after the mouse has moved to its button, before the next
    // move can change anything.
    for (PictureButton* b : hovered) {
        QTest::mouseMove(b, b->rect().center());
        QVERIFY(b->hover->isVisibleTo(&t.window));
    }
    // The event is sent to the background directly. The point (5, 150) is clear of the controls
    // listed in places_data, which begin at x = 32 or further right.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 150),
                     t.window.Image1->mapToGlobal(QPointF(5, 150)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(t.window.Image1, &move);
    for (PictureButton* b : hovered) {
        QVERIFY(!b->hover->isVisibleTo(&t.window));
        QVERIFY(b->normal->isVisibleTo(&t.window));
    }
}

void TestEncoder::mp3DialogRules() {
    EncoderUnderTest t;
    const QStringList five =
        makeSounds(t.folder, {u"1.mp3"_s, u"2.mp3"_s, u"3.mp3"_s, u"4.mp3"_s, u"5.mp3"_s});
    t.chooseSounds(five);
    QCOMPARE(t.window.txtsound->text(), t.folder.file(u"music"_s));
    QCOMPARE(t.dialogs.fileDialogs.at(0).filter, u"MP3 files (*.mp3)"_s);
    QVERIFY(t.dialogs.fileDialogs.at(0).multiSelect);
    // A cancelled dialog must leave both the text and the list of files behind it as they were, so
    // lastIndex is still 5.
    t.chooseSounds({});
    QCOMPARE(t.window.txtsound->text(), t.folder.file(u"music"_s));
    QCOMPARE(lastIndex(t.window.soundChoice()), 5);
    // A new choice replaces the old one completely: one file after five shows its own path, and
    // the window no longer counts as having several.
    t.chooseSounds({five.at(2)});
    QCOMPARE(t.window.txtsound->text(), five.at(2));
    QVERIFY(!t.window.multiple());
    QCOMPARE(t.messageTexts(), QStringList());

    t.dialogs.fileAnswers.append({u"/p/cover.png"_s});
    t.window.browserDialog();
    QCOMPARE(t.window.txtimage->text(), u"/p/cover.png"_s);
    QCOMPARE(t.dialogs.fileDialogs.constLast().filter,
             u"Image files(Jpeg,bmp,png) (*.jpg *.jpeg *.png *.bmp)"_s);
    // No answer is queued this time, which plays a cancelled dialog, and the earlier picture must
    // stay.
    t.window.browserDialog();
    QCOMPARE(t.window.txtimage->text(), u"/p/cover.png"_s);
}

void TestEncoder::outputFolderChoice() {
    EncoderUnderTest t;
    QCOMPARE(t.window.outputdir, t.folder.path() + u"/output/"_s);
    // The answer has no slash at its end, but the window is expected to add one, so that a file
    // name can be put straight after outputdir.
    t.dialogs.textAnswers = {u"/videos/new"_s};
    QTest::mouseClick(t.window.Label6, Qt::LeftButton);
    QCOMPARE(t.dialogs.folderTitles, QStringList{u"Select an output folder..."_s});
    QCOMPARE(t.window.outputdir, u"/videos/new/"_s);
    // No answer is left, so this is a cancelled dialog. The folder must not become empty or just
    // "/".
    t.window.Label6_Click();
    QCOMPARE(t.window.outputdir, u"/videos/new/"_s);
    t.window.openOutputFolder();
    QCOMPARE(t.shell.opened, QStringList{u"/videos/new/"_s});
}

void TestEncoder::links() {
    EncoderUnderTest t;
    // The setting is written after the window was built. The links must therefore read it when
    // they are used, not when the window is made.
    t.folder.folder.write(u"install.ini"_s, "[servers]\r\nsite=https://site.test/\r\n");
    t.window.openUploadPage();
    QTest::mouseClick(t.window.Label4, Qt::LeftButton);
    // The upload page is the site's address with "upload" added, so the slash at the end of the
    // setting serves as the separator.
    QCOMPARE(t.shell.opened, (QStringList{u"https://site.test/upload"_s, u"https://site.test/"_s}));
}

void TestEncoder::drops_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sound");
    QTest::addColumn<QString>("picture");
    // The extension is recognised in capitals too, and the path is shown with its letters
    // unchanged.
    QTest::newRow("MP3") << u"/m/a b.MP3"_s << u"/m/a b.MP3"_s << QString();
    QTest::newRow("picture") << u"/p/c.jpeg"_s << QString() << u"/p/c.jpeg"_s;
    // A file of another kind is accepted as a drop but changes neither box.
    QTest::newRow("anything else") << u"/d/notes.txt"_s << QString() << QString();
}

void TestEncoder::drops() {
    QFETCH(QString, file);
    QFETCH(QString, sound);
    QFETCH(QString, picture);
    EncoderUnderTest t;
    QMimeData data;
    // Two files are dropped and just the first may count. If the second were used, its MP3 path
    // would show up in the sound box in the rows that expect it empty.
    data.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(u"/m/second.mp3"_s)});
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&t.window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&t.window, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(t.window.txtsound->text(), sound);
    QCOMPARE(t.window.txtimage->text(), picture);
    // Even a drop of two files must not switch the window to several sounds.
    QVERIFY(!t.window.multiple());
}

// Drags the window once by the background and once by the title, each time in a new window from
// the same place, and compares how far it went.
void TestEncoder::titleDragsLikeBackground() {
    QList<QPoint> travelled;
    for (const bool byTitle : {false, true}) {
        EncoderUnderTest t;
        t.window.move(100, 100);
        t.window.show();
        // The cast gives both branches of the conditional a common pointer type.
        QWidget* handle = byTitle ? static_cast<QWidget*>(t.window.Label3) : t.window.Image1;
        const QPoint start(5, 5);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        // The global position is computed before the window moves. The left button is passed as
        // held down, which is what makes the move a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(30, 12)),
                         handle->mapToGlobal(QPointF(start + QPoint(30, 12))), Qt::LeftButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &move);
        // The window must follow the mouse from the point of the press, so it travels (30, 12) and
        // not to the mouse's position.
        travelled.append(t.window.pos() - QPoint(100, 100));
    }
    QCOMPARE(travelled.at(0), QPoint(30, 12));
    QCOMPARE(travelled.at(1), travelled.at(0));
}

void TestEncoder::timer2Sweeps() {
    EncoderUnderTest t;
    QVERIFY(t.window.Timer2->isActive());
    QCOMPARE(t.window.Timer2->interval(), 100);
    QList<int> values;
    t.window.ProgressBar1->setValue(90);
    for (int tick = 0; tick < 3; ++tick) {
        // The handler is called directly, so the test need not wait 100 ms for each tick. No event
        // loop runs in between, so the real timer cannot add ticks of its own.
        t.window.Timer2_Timer();
        values.append(t.window.ProgressBar1->value());
    }
    // Each tick adds 5, so 90 goes to 95 and 100. The tick at the full bar starts again at 0
    // instead of going beyond the maximum.
    QCOMPARE(values, (QList<int>{95, 100, 0}));
}

namespace {

// The condition that a row of runAlone puts the run under. The test turns it into a changed
// background, a failing tool or a cancel from the hook.
enum class RunCase { TwoFiles, CancelledInVideoStep, ChangedBackground, ToolCannotStart };

// The run over a staged program folder with the fake FFmpeg, without a window.
struct RunUnderTest {
    // Does the same work as the fixture with the window, but the run object gets just the
    // processes. The folder comes in later with the job.
    RunUnderTest()
        : run(processes) {
        processes.duringRun = [this](const ProcessRun& tool) {
            QFile out(tool.workingFolder + u'/' + tool.arguments.constLast());
            if (out.open(QIODevice::WriteOnly))
                out.write("video");
            if (onRun)
                onRun(tool);
        };
    }
    // Writes the sound files as well, so the job names files that exist. The output folder ends in
    // a slash, as the window's outputdir does.
    EncodeJob job(const QStringList& names) const {
        return {folder.path(), folder.path() + u"/output/"_s,
                encoder::soundChoice(makeSounds(folder, names)), QString()};
    }

    // The same order matters here as in the window's fixture: the run is declared last, so it is
    // destroyed before the processes it uses.
    EncoderFolder folder;
    FakeProcesses processes;
    std::function<void(const ProcessRun&)> onRun;
    EncodeRun run;
};

} // namespace

// The window's places in pixels, the twips of its layout at 15 twips per pixel.
void TestEncoder::places_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("place");
    // For the window just the size is compared. It is 2 pixels larger than the background each
    // way; 489 pixels are 7335 twips.
    QTest::newRow("window") << u"window"_s << QRect(0, 0, 489, 184);
    QTest::newRow("background") << u"Image1"_s << QRect(0, 0, 487, 182);
    QTest::newRow("picture text") << u"Label1"_s << QRect(32, 83, 193, 17);
    QTest::newRow("MP3 text") << u"Label2"_s << QRect(248, 83, 193, 17);
    QTest::newRow("picture box") << u"txtimage"_s << QRect(32, 56, 121, 19);
    QTest::newRow("MP3 box") << u"txtsound"_s << QRect(248, 56, 121, 19);
    QTest::newRow("output folder text") << u"Label6"_s << QRect(347, 83, 110, 17);
    QTest::newRow("home link") << u"Label4"_s << QRect(32, 128, 89, 25);
    QTest::newRow("status") << u"txtmsg"_s << QRect(136, 153, 313, 25);
    QTest::newRow("progress text") << u"Label5"_s << QRect(373, 155, 105, 17);
    QTest::newRow("bar") << u"ProgressBar1"_s << QRect(136, 157, 233, 10);
    QTest::newRow("encode") << u"encode"_s << QRect(136, 120, 109, 28);
    // The pressed picture is moved by one pixel and is a little narrower than the normal one, so
    // the two have rows of their own.
    QTest::newRow("encode pressed") << u"encodedown"_s << QRect(137, 121, 107, 28);
    QTest::newRow("upload") << u"upload"_s << QRect(256, 120, 114, 28);
    QTest::newRow("upload pressed") << u"uploaddown"_s << QRect(258, 121, 113, 28);
    QTest::newRow("output") << u"output"_s << QRect(380, 120, 77, 28);
    QTest::newRow("choose picture") << u"picture"_s << QRect(160, 56, 77, 20);
    QTest::newRow("choose MP3") << u"sound"_s << QRect(376, 56, 77, 20);
    QTest::newRow("minimise") << u"minimise"_s << QRect(432, 5, 22, 13);
    QTest::newRow("minimise pressed") << u"minimisedown"_s << QRect(432, 5, 23, 13);
    QTest::newRow("close") << u"close"_s << QRect(456, 5, 23, 13);
}

void TestEncoder::places() {
    QFETCH(QString, control);
    QFETCH(QRect, place);
    EncoderUnderTest t;
    Form1& w = t.window;
    const QMap<QString, QWidget*> controls{{u"Image1"_s, w.Image1},
                                           {u"Label1"_s, w.Label1},
                                           {u"Label2"_s, w.Label2},
                                           {u"txtimage"_s, w.txtimage},
                                           {u"txtsound"_s, w.txtsound},
                                           {u"Label6"_s, w.Label6},
                                           {u"Label4"_s, w.Label4},
                                           {u"txtmsg"_s, w.txtmsg},
                                           {u"Label5"_s, w.Label5},
                                           {u"ProgressBar1"_s, w.ProgressBar1},
                                           {u"encode"_s, w.encodeButton->normal},
                                           {u"encodedown"_s, w.encodeButton->pressed},
                                           {u"upload"_s, w.uploadButton->normal},
                                           {u"uploaddown"_s, w.uploadButton->pressed},
                                           {u"output"_s, w.outputButton->normal},
                                           {u"picture"_s, w.pictureButton->normal},
                                           {u"sound"_s, w.soundButton->normal},
                                           {u"minimise"_s, w.minimiseButton->normal},
                                           {u"minimisedown"_s, w.minimiseButton->pressed},
                                           {u"close"_s, w.closeButton->normal}};
    // The window has no entry in the map and no place inside itself, so its row is finished before
    // the lookup.
    if (control == u"window") {
        QCOMPARE(w.size(), place.size());
        return;
    }
    QWidget* widget = controls.value(control);
    // A name that is not in the map gives a null pointer. This check stops such a row before the
    // pointer is used.
    QVERIFY(widget);
    // The pictures of a button may lie inside other widgets, so their own position would not do.
    // Mapping their top left corner to the window puts all controls in the same coordinates.
    QCOMPARE(QRect(widget->mapTo(&w, QPoint(0, 0)), widget->size()), place);
}

void TestEncoder::runAlone_data() {
    QTest::addColumn<RunCase>("runCase");
    QTest::addColumn<EncodeResult>("result");
    QTest::addColumn<QList<bool>>("busyChanges");
    QTest::addColumn<QStringList>("filesStarted");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("toolsFinished");
    QTest::addColumn<QStringList>("outputs");
    // The busy mark goes on and off once for each file, not once for the whole run. Four tools
    // finish: two steps for each of two files.
    QTest::newRow("two files") << RunCase::TwoFiles << EncodeResult::Finished
                               << QList<bool>{true, false, true, false}
                               << QStringList{u"a"_s, u"b"_s} << QStringList() << 4
                               << QStringList{u"a.flv"_s, u"b.flv"_s};
    // The busy mark stays: the window ends the program after a cancel.
    QTest::newRow("cancelled in the video step")
        << RunCase::CancelledInVideoStep << EncodeResult::Cancelled << QList<bool>{true}
        << QStringList{u"a"_s} << QStringList() << 1 << QStringList();
    // The background is checked after the file is announced but before the busy mark is set, so
    // both files appear as started and there is no busy change.
    QTest::newRow("changed background")
        << RunCase::ChangedBackground << EncodeResult::Finished << QList<bool>()
        << QStringList{u"a"_s, u"b"_s}
        << QStringList{u"recoder.dll corrupt"_s, u"recoder.dll corrupt"_s} << 0 << QStringList();
    // A failed tool does not end the run: both files are started and each sets and clears the busy
    // mark, but none of the tools counts as finished.
    QTest::newRow("tool cannot start")
        << RunCase::ToolCannotStart << EncodeResult::Finished
        << QList<bool>{true, false, true, false} << QStringList{u"a"_s, u"b"_s} << QStringList()
        << 0 << QStringList();
}

void TestEncoder::runAlone() {
    QFETCH(RunCase, runCase);
    QFETCH(EncodeResult, result);
    QFETCH(QList<bool>, busyChanges);
    QFETCH(QStringList, filesStarted);
    QFETCH(QStringList, messages);
    QFETCH(int, toolsFinished);
    QFETCH(QStringList, outputs);
    RunUnderTest t;
    // The background has to be changed before the run starts, because the run compares it with the
    // digest in install.ini, which stays as staged.
    if (runCase == RunCase::ChangedBackground)
        t.folder.folder.write(u"tools/recoder.dll"_s, "changed");
    t.processes.runsSucceed = runCase != RunCase::ToolCannotStart;
    QList<bool> busyDuringTools;
    // The cancel comes from inside the tool's own call, so the run must cope with cancel() while
    // it waits for that tool.
    t.onRun = [&](const ProcessRun& tool) {
        busyDuringTools.append(t.run.isBusy());
        if (runCase == RunCase::CancelledInVideoStep && tool.arguments == videoArguments())
            t.run.cancel();
    };
    // The signals are sent during run(), so the spies must be connected before it is called.
    QSignalSpy busy(&t.run, &EncodeRun::busyChanged);
    QSignalSpy started(&t.run, &EncodeRun::fileStarted);
    QSignalSpy said(&t.run, &EncodeRun::messageDue);
    QSignalSpy toolFinished(&t.run, &EncodeRun::toolFinished);
    QSignalSpy finished(&t.run, &EncodeRun::finished);

    QCOMPARE(t.run.run(t.job({u"a.mp3"_s, u"b.mp3"_s})), result);

    QCOMPARE(finished.size(), 1);
    // The signal must carry the same result as the return value, so a listener and the caller
    // learn the same thing.
    QCOMPARE(finished.at(0).at(0).value<EncodeResult>(), result);
    QList<bool> busyValues;
    for (const QList<QVariant>& change : std::as_const(busy))
        busyValues.append(change.at(0).toBool());
    QCOMPARE(busyValues, busyChanges);
    QStringList names;
    for (const QList<QVariant>& file : std::as_const(started))
        names.append(file.at(0).toString());
    QCOMPARE(names, filesStarted);
    QStringList texts;
    for (const QList<QVariant>& message : std::as_const(said))
        texts.append(message.at(0).toString());
    QCOMPARE(texts, messages);
    // In the cancelled row this is 1: the audio step finished, and the video step that was cut off
    // does not count.
    QCOMPARE(toolFinished.size(), toolsFinished);
    // When no tool ran, as with the changed background, the list is empty and the check holds.
    QVERIFY(!busyDuringTools.contains(false));
    QCOMPARE(QDir(t.folder.file(u"output"_s)).entryList(QDir::Files, QDir::Name), outputs);
    // A cancel must end the tool that was started last. The working files after a cancel are
    // looked at in closeDuringRun, through the window.
    if (runCase == RunCase::CancelledInVideoStep)
        QCOMPARE(t.processes.terminated, QList<qint64>{t.processes.runs.constLast().id});
    else
        QCOMPARE(t.folder.workingFilesLeft(), QStringList());
}

void TestEncoder::outputFolderChosenDuringRunTakesTheRest() {
    RunUnderTest t;
    const QString later = t.folder.file(u"later/"_s);
    // The folder must exist before the run copies into it, since a missing output folder makes the
    // copy fail, as refusedInput shows.
    QDir().mkpath(later);
    // The folder changes during the first file's first step, before anything has been copied, so
    // the first video goes to the new folder as well as the second.
    t.onRun = [&](const ProcessRun&) { t.run.setOutputFolder(later); };
    QSignalSpy progress(&t.run, &EncodeRun::progress);
    t.run.run(t.job({u"a.mp3"_s, u"b.mp3"_s}));
    QCOMPARE(QDir(later).entryList(QDir::Files, QDir::Name), (QStringList{u"a.flv"_s, u"b.flv"_s}));
    QList<int> done;
    // Each signal carries the number of files done and the total. There is one report before the
    // first file and one after each file, so two files give 0, 1 and 2.
    for (const QList<QVariant>& step : std::as_const(progress)) {
        QCOMPARE(step.at(1).toInt(), 2);
        done.append(step.at(0).toInt());
    }
    QCOMPARE(done, (QList<int>{0, 1, 2}));
}

// Supplies the main function with the application object that widgets need before they can be
// created, and runs the tests of the class.
QTEST_MAIN(TestEncoder)
#include "tst_encoder.moc"

/*
 * Encodes the files of a job one after another: checks, cover picture, two FFmpeg steps, then the
 * video copied to the output folder. The loop in run() calls encodeFile, which hands each tool to
 * runTool; that waits while the thread handles events, which is how cancel() and setOutputFolder()
 * reach a run in progress. They act through cancelled_, toolId_ and job_, which the code reads
 * again after a wait.
 */
#include "encoder/encoderun.h"

#include "common/files.h"
#include "encoder/cover.h"
#include "platform/processes.h"

#include <QFile>
#include <QLoggingCategory>

namespace lyravo::encoder {
namespace {

Q_LOGGING_CATEGORY(lcEncoder, "lyravo.encoder", QtWarningMsg)

} // namespace

using namespace Qt::StringLiterals;

EncodeRun::EncodeRun(Processes& processes, QObject* parent)
    : QObject(parent)
    , processes_(processes) {}

EncodeResult EncodeRun::run(const EncodeJob& job) {
    job_ = job;
    const int last = lastIndex(job_.sound);
    // Index 0 encodes nothing and only announces the start: with a last index of 3, files 1 to 3
    // are encoded and progress goes from (0, 3) to (3, 3).
    for (int index = 0; index <= last; ++index) {
        if (index != 0 && encodeFile(sourcePath(job_.sound, index)) == FileOutcome::EndRun)
            return finish(cancelled_ ? EncodeResult::Cancelled : EncodeResult::Stopped);
        Q_EMIT progress(index, last);
    }
    return finish(EncodeResult::Finished);
}

EncodeRun::FileOutcome EncodeRun::encodeFile(const QString& source) {
    if (!imageLibraryAvailable()) {
        Q_EMIT messageDue(u"We need imagemagick installed"_s);
        return FileOutcome::EndRun;
    }
    const QString name = baseName(source);
    Q_EMIT fileStarted(name);
    const QString folder = job_.programFolder;
    if (!backgroundIntact(folder)) {
        qCWarning(lcEncoder) << "the background picture does not match its digest";
        Q_EMIT messageDue(u"recoder.dll corrupt"_s);
        return FileOutcome::Next;
    }
    setBusy(true);
    // Left-overs of an earlier run that ended abruptly must not pass for this file's work.
    deleteWorkingFiles(folder);
    if (!makeCover(folder, job_.picture)) {
        setBusy(false);
        Q_EMIT messageDue(u"The picture could not be read: "_s +
                          (job_.picture.isEmpty() ? u"default.png"_s : job_.picture));
        return FileOutcome::Next;
    }
    // QFile::copy never overwrites, so a music file left from before would be encoded in place of
    // this one; hence the deletion first.
    QFile::copy(source, folder + u'/' + kMusicFile);
    runTool(audioArguments());
    // A cancelled run stays busy and leaves its working files behind; Form1::Cancel deletes them.
    if (cancelled_)
        return FileOutcome::EndRun;
    runTool(videoArguments());
    if (cancelled_)
        return FileOutcome::EndRun;
    const QString video = folder + u'/' + kVideoFile;
    const QString target = job_.outputFolder + name + u".flv"_s;
    if (!FileExists(video))
        qCWarning(lcEncoder) << "FFmpeg made no video of" << source;
    // A tool that failed leaves no video and says nothing; a video that cannot be saved is
    // worth a word, since the user would look for it in vain.
    if (FileExists(video) && !copyReplacing(video, target))
        Q_EMIT messageDue(u"The video could not be saved as "_s + target);
    deleteWorkingFiles(folder);
    setBusy(false);
    return FileOutcome::Next;
}

void EncodeRun::runTool(const QStringList& arguments) {
    const bool ran = processes_.runHiddenAndWait(ffmpegProgram(job_.programFolder), arguments,
                                                 job_.programFolder, [this](qint64 id) {
                                                     // Stored before the signal goes out, so cancel() has
                                                     // a process to end as soon as listeners react. The 0
                                                     // set after the wait keeps it from ending a later
                                                     // process with the same number.
                                                     toolId_ = id;
                                                     Q_EMIT toolStarted();
                                                 });
    toolId_ = 0;
    if (!ran)
        qCWarning(lcEncoder) << "FFmpeg could not be started:" << arguments;
    if (ran && !cancelled_)
        Q_EMIT toolFinished();
}

void EncodeRun::cancel() {
    // Set before the tool is ended, so the checks after the wait find it.
    cancelled_ = true;
    if (toolId_ != 0)
        processes_.terminate(toolId_);
}

void EncodeRun::setBusy(bool busy) {
    if (busy_ == busy)
        return;
    // Changed before the signal, so isBusy() agrees with it inside a slot.
    busy_ = busy;
    Q_EMIT busyChanged(busy);
}

EncodeResult EncodeRun::finish(EncodeResult result) {
    Q_EMIT finished(result);
    return result;
}

} // namespace lyravo::encoder

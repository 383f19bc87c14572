// The encode run of the encoder window: one FLV video per chosen MP3 file.

#include "common/files.h"
#include "encoder/Form1.h"
#include "encoder/cover.h"
#include "platform/dialogs.h"
#include "platform/processes.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTimer>

namespace lyravo::encoder {

using namespace Qt::StringLiterals;

void Form1::cmdstart_Click() {
    if (txtsound->text().isEmpty()) {
        message(u"You must first add an audio file"_s);
        return;
    }
    if (!Image5->isEnabled()) {
        message(u"Encoding in progress..."_s);
        return;
    }
    // The run keeps the choices of this moment; a new choice during the run is the next one's.
    const SoundChoice choice = sound_;
    const QString picture = txtimage->text();
    const int last = lastIndex(choice);
    for (int index = 0; index <= last; ++index) {
        if (index != 0 && encodeFile(sourcePath(choice, index), picture) == FileOutcome::EndRun)
            return;
        progressStep(index, last);
    }
}

Form1::FileOutcome Form1::encodeFile(const QString& source, const QString& picture) {
    if (!imageLibraryAvailable()) {
        message(u"We need imagemagick installed"_s);
        return FileOutcome::EndRun;
    }
    const QString name = baseName(source);
    soundnew->setText(name);
    if (!backgroundIntact(newpath)) {
        message(u"recoder.dll corrupt"_s);
        return FileOutcome::Next;
    }
    Image5->setEnabled(false);
    // Left-overs of an earlier run that ended abruptly must not pass for this file's work.
    deleteWorkingFiles(newpath);
    if (!makeCover(newpath, picture)) {
        Image5->setEnabled(true);
        message(u"The picture could not be read: "_s +
                (picture.isEmpty() ? u"default.png"_s : picture));
        return FileOutcome::Next;
    }
    QFile::copy(source, newpath + u'/' + kMusicFile);
    ShellandWait(audioArguments());
    if (cancelled_)
        return FileOutcome::EndRun;
    ShellandWait(videoArguments());
    if (cancelled_)
        return FileOutcome::EndRun;
    const QString video = newpath + u'/' + kVideoFile;
    const QString target = outputdir + name + u".flv"_s;
    // A tool that failed leaves no video and says nothing; a video that cannot be saved is
    // worth a word, since the user would look for it in vain.
    if (FileExists(video) && !copyReplacing(video, target))
        message(u"The video could not be saved as "_s + target);
    deleteWorkingFiles(newpath);
    Image5->setEnabled(true);
    return FileOutcome::Next;
}

void Form1::progressStep(int index, int last) {
    if (index + 1 > last) {
        Label5->setText(u" "_s);
        Timer2->stop();
    } else if (last == 1) {
        Timer2->start();
    } else {
        Timer2->stop();
        Label5->setText(progressText(index + 1, last));
        ProgressBar1->setMaximum(100);
        ProgressBar1->setValue((index + 1) * 100 / last);
    }
}

void Form1::ShellandWait(const QStringList& arguments) {
    const bool ran = services_.processes.runHiddenAndWait(ffmpegProgram(newpath), arguments,
                                                          newpath, [this](qint64 id) {
                                                              toolId_ = id;
                                                              txtmsg->hide();
                                                              ProgressBar1->show();
                                                          });
    toolId_ = 0;
    if (!ran || cancelled_)
        return;
    ProgressBar1->hide();
    txtmsg->show();
    txtmsg->setText(u"MP3 to FLV Conversion Complete!"_s);
}

void Form1::Cancel() {
    cancelled_ = true;
    if (toolId_ != 0)
        services_.processes.terminate(toolId_);
    message(u"Encoding Aborted"_s);
    deleteWorkingFiles(newpath);
    services_.endAtOnce();
}

} // namespace lyravo::encoder

#pragma once

#include "encoder/encoding.h"

#include <QObject>
#include <QString>

namespace lyravo {

class Processes;

namespace encoder {

// What one run encodes: every MP3 file of the choice, with one cover, in the program folder
// where the working files live, into the output folder (ending in "/").
struct EncodeJob {
    QString programFolder;
    QString outputFolder;
    SoundChoice sound;
    QString picture; // empty: the default cover
};

// How a run ended.
enum class EncodeResult {
    Finished,  // every file was taken (files that could not be encoded were said so)
    Stopped,   // the image library is missing: no file can be encoded
    Cancelled, // cancel() during the run: the tool was ended and nothing more happens
};

// The encode run: for each MP3 file the cover, then FFmpeg's two steps, then the video
// copied out, the working files gone. It runs on the calling thread and returns at its end;
// while FFmpeg works the thread goes on handling events, so cancel() can come meanwhile.
class EncodeRun final : public QObject {
    Q_OBJECT
public:
    explicit EncodeRun(Processes& processes, QObject* parent = nullptr);

    // Busy while one file is encoded: from its background check to its working files gone.
    bool isBusy() const { return busy_; }
    bool isCancelled() const { return cancelled_; }

    EncodeResult run(const EncodeJob& job);
    // A folder chosen during the run takes the files that are still to come.
    void setOutputFolder(const QString& folder) { job_.outputFolder = folder; }
    // Ends the running tool; nothing more of the run happens.
    void cancel();

Q_SIGNALS:
    void busyChanged(bool busy);
    // The base name of the file now encoded.
    void fileStarted(const QString& name);
    // `done` files of `last` are done (0 before the first).
    void progress(int done, int last);
    void toolStarted();
    // A tool step has ended by itself (not cancelled).
    void toolFinished();
    // Connected directly, so that a modal message box holds the run where the message falls.
    void messageDue(const QString& text);
    void finished(EncodeResult result);

private:
    enum class FileOutcome { Next, EndRun };
    FileOutcome encodeFile(const QString& source);
    // Runs FFmpeg with the arguments, waiting while the thread handles its events.
    void runTool(const QStringList& arguments);
    void setBusy(bool busy);
    EncodeResult finish(EncodeResult result);

    Processes& processes_;
    EncodeJob job_;
    bool busy_ = false;
    qint64 toolId_ = 0;      // the FFmpeg process that runs now; 0 for none
    bool cancelled_ = false; // a confirmed cancel: nothing more of the run happens
};

} // namespace encoder
} // namespace lyravo

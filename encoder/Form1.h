#pragma once

#include "encoder/encoderun.h"
#include "encoder/encoding.h"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;

namespace lyravo {

class Dialogs;
class Processes;
class Shell;

namespace encoder {

class PictureButton;

// What the encoder window talks to. `endAtOnce` ends the program's process with exit code 0
// without unloading the window; tests record it instead.
struct EncoderServices {
    Dialogs& dialogs;
    Shell& shell;
    Processes& processes;
    std::function<void()> endAtOnce;
};

// The encoder's one window: choose a cover picture, one or several MP3 files and an output
// folder, and encode each MP3 file into an FLV video with the cover as its picture. The window
// drives and shows an EncodeRun, which happens on the window thread; while FFmpeg works the
// window goes on handling its events, so it can be moved, minimised and closed meanwhile.
class Form1 final : public QWidget {
    Q_OBJECT
public:
    explicit Form1(EncoderServices services);

    // Members of the run.
    QString newpath;   // the program folder; every working file lives there
    QString outputdir; // the output folder, always ending in "/"

    // Controls, named as the window's design names them.
    QLabel* Image1; // background; dragging the window
    QLabel* Label3; // the title; dragging the window
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* txtimage; // the chosen picture; empty for the default cover
    QLineEdit* txtsound; // the chosen MP3 file, or the folder of several
    QLabel* Label6;      // "Set Output Folder"
    QLabel* Label4;      // the web site's home page
    QLabel* txtmsg;      // status text
    QLabel* Label5;      // progress text
    QProgressBar* ProgressBar1;
    QLineEdit* soundnew; // hidden: base name of the file being encoded
    QTimer* Timer2;      // the bar's sweep, every 100 ms

    PictureButton* encodeButton;   // Image5 / encodehi / encodedown
    PictureButton* uploadButton;   // Image6 / uploadhi / uploaddown
    PictureButton* outputButton;   // Image11 / Image13 / Image12
    PictureButton* pictureButton;  // Image7 / Image9
    PictureButton* soundButton;    // Image8 / Image10
    PictureButton* minimiseButton; // Image4 / Image15 / Image14
    PictureButton* closeButton;    // Image2 / Image16 / Image17
    // The encode picture; disabled while the run is busy with a file.
    QLabel* Image5;

    // The MP3 choice the next run takes.
    const SoundChoice& soundChoice() const { return sound_; }
    bool multiple() const { return sound_.multiple; }
    // The encode run the window drives.
    EncodeRun& run() { return *run_; }

    // The encode run over the chosen MP3 files.
    void cmdstart_Click();
    // Ends the running tool, says "Encoding Aborted", deletes the working files and ends the
    // program (after a confirmed close during a run).
    void Cancel();

    // The picture and MP3 dialogs, the output-folder choice and the buttons' actions.
    void browserDialog();
    void browser2Dialog();
    void Label6_Click();
    void openOutputFolder();
    void openUploadPage();
    void openHomePage();
    void minimiseWindow();
    void closeButton_Click();

    // A file dropped on the window: an MP3 file becomes the MP3 choice, a picture the cover
    // choice; anything else is ignored.
    void GotADrop(const QString& strfile);

    // Timer2: the bar grows by 5 every tick and starts again at 0 above 95.
    void Timer2_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildButtons();
    void connectRun();
    void progressStep(int index, int lastIndex);
    void showToolRunning();
    void showToolFinished();
    void message(const QString& text);
    QString webSite() const;

    EncoderServices services_;
    SoundChoice sound_;
    EncodeRun* run_;
};

} // namespace encoder
} // namespace lyravo

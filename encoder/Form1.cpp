/*
 * Builds the encoder window and turns clicks, drops and close requests into calls on its services
 * and on one EncodeRun. Dialogs and drops fill sound_, txtimage and outputdir; cmdstart_Click
 * copies them into a job and stays inside run() until the run ends. Everything happens on one
 * thread, so the run's signals call the slots here directly, and clicks during encoding are
 * handled while a tool is awaited. The constructor's order matters: controls, then buttons, then
 * the run's connections, which need widgets from both.
 */
#include "encoder/Form1.h"

#include "common/installsettings.h"
#include "common/programfolder.h"
#include "common/scaledpicture.h"
#include "common/textfit.h"
#include "common/twips.h"
#include "common/windowdrag.h"
#include "common/windowshape.h"
#include "encoder/picturebutton.h"
#include "platform/dialogs.h"
#include "platform/shell.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace lyravo::encoder {

using namespace Qt::StringLiterals;

namespace {

// Places in twips, as the window was laid out. Its pictures are drawn at the pixel sizes of
// the design's 15 twips per pixel, so the window is laid out at that scale on every screen.
constexpr TwipsPerPixel kDesignScale{15.0, 15.0};
// Divided by 15 this is 489 × 184 pixels. The background below is 487 × 182, so a strip of two
// pixels at the right and bottom shows the palette's dark window colour.
constexpr QSize kWindowSize{7335, 2760};
constexpr QRect kBackgroundRect{0, 0, 7305, 2730};
constexpr QPoint kTitlePlace{960, 90};
constexpr QRect kPictureTextRect{480, 1250, 2895, 255};
constexpr QRect kSoundTextRect{3720, 1250, 2895, 255};
constexpr QRect kPictureBoxRect{480, 840, 1815, 285};
constexpr QRect kSoundBoxRect{3720, 840, 1815, 285};
constexpr QRect kOutputTextRect{5205, 1245, 1650, 255};
constexpr QRect kHomeRect{480, 1920, 1335, 375};
constexpr QRect kStatusRect{2040, 2295, 4695, 375};
constexpr QRect kProgressTextRect{5595, 2325, 1575, 255};
constexpr QRect kBarRect{2040, 2350, 3495, 150};

constexpr QRect kEncodeRect{2040, 1800, 1635, 420};
constexpr QRect kEncodeDownRect{2060, 1820, 1605, 420};
constexpr QRect kUploadRect{3840, 1800, 1710, 420};
constexpr QRect kUploadDownRect{3870, 1820, 1695, 420};
constexpr QRect kOutputRect{5700, 1800, 1155, 420};
constexpr QRect kChoosePictureRect{2400, 840, 1155, 300};
constexpr QRect kChooseSoundRect{5640, 840, 1155, 300};
constexpr QRect kMinimiseRect{6480, 75, 330, 195};
constexpr QRect kMinimiseDownRect{6480, 75, 345, 195};
constexpr QRect kCloseRect{6840, 80, 345, 195};

QRect pixels(const QRect& twips) {
    return twipsToPixels(twips, kDesignScale);
}

constexpr int kRegionInset = 1;
constexpr int kTimer2Interval = 100;

const QString kCaption = u"Lyravo - MP3 to FLV Encoder"_s;

// Text that shares a line with a neighbour's keeps this far from it.
constexpr int kTextGap = 4;

// A built-in picture, ":/encoder/<name>.png", drawn for the screen's device pixel ratio
// ("<name>@2x.png" on a 2× screen); one missing from the build shows as a plain area of the
// place's size.
QPixmap picture(QStringView name, QSize size) {
    QPixmap pixmap =
        pixmapForRatio(u":/encoder/"_s + name + u".png"_s, qGuiApp->devicePixelRatio());
    if (pixmap.isNull()) {
        pixmap = QPixmap(size);
        pixmap.fill(QColor(0x2a, 0x30, 0x3a));
    }
    return pixmap;
}

// Arial 8.25 points, the window's design font; the font is set on the label rather than in
// its style sheet, so fitting a text can set it smaller.
QFont textFont(QFont::Weight weight = QFont::Normal) {
    QFont font(u"Arial"_s);
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(8.25);
    font.setWeight(weight);
    return font;
}

// The label gets its place and font before its text, since the text is fitted to them. PlainText
// keeps angle brackets from being read as markup.
QLabel* addText(QWidget& window, const QString& text, QRect rect, const QString& colour,
                const QFont& font = textFont()) {
    auto* label = new QLabel(&window);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(rect);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setStyleSheet(u"background: transparent; color: "_s + colour + u';');
    label->setFont(font);
    setFittedText(*label, text);
    return label;
}

// The box is disabled, so its text changes only through setText after a dialog or a drop;
// cmdstart_Click relies on this when it takes the picture's path from txtimage.
QLineEdit* addPathBox(QWidget& window, QRect rect) {
    auto* box = new QLineEdit(&window);
    box->setGeometry(rect);
    box->setEnabled(false);
    box->setStyleSheet(
        u"QLineEdit { background: #e8eaee; color: #202428; border: 1px solid "
        u"#15181d; font-family: Arial, sans-serif; font-size: 8pt; padding: 0 2px; }"_s);
    return box;
}

bool isMp3(const QString& file) {
    return file.endsWith(u".mp3"_s, Qt::CaseInsensitive);
}

// Like isMp3, this goes by the ending alone. A text file renamed to "a.PNG" passes here and is
// turned down only during the run, when makeCover looks at its first bytes.
bool isPicture(const QString& file) {
    for (const QString& extension : {u".jpg"_s, u".jpeg"_s, u".png"_s, u".bmp"_s})
        if (file.endsWith(extension, Qt::CaseInsensitive))
            return true;
    return false;
}

// Uses the primary screen's full area, taskbar included. On a 1920 × 1080 screen at the origin a
// 489 × 184 window goes to (715, 448); with no screen it stays where it is.
void centreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), window.size());
        place.moveCenter(screen->geometry().center());
        window.move(place.topLeft());
    }
}

} // namespace

// services_ is declared ahead of run_, so it is filled before run_ reads processes from it. As a
// child object, run_ is deleted with the window.
Form1::Form1(EncoderServices services)
    : services_(std::move(services))
    , run_(new EncodeRun(services_.processes, this)) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(picture(u"icon", QSize(64, 64))));
    setFixedSize(twipsToPixels(kWindowSize, kDesignScale));
    setAutoFillBackground(true);
    QPalette dark = palette();
    dark.setColor(QPalette::Window, QColor(0x15, 0x18, 0x1d));
    setPalette(dark);
    buildControls();
    buildButtons();
    connectRun();
    centreOnScreen(*this);

    // Load.
    newpath = programFolder();
    // The slash at the end is part of the value: the run joins folder, name and ".flv" with
    // nothing between them.
    outputdir = newpath + u'/' + kOutputFolder + u'/';
    applyDropShadow(*this);
    applyTaskbarMinimizeBit(*this);
    Image5->setEnabled(true);
    setAcceptDrops(true);
    setFittedText(*txtmsg, u"Please browse for image/MP3 file(s)"_s);
    Timer2->start();
}

// Later children lie above earlier ones, so the background Image1 has to be created first. The
// window is the parent of these widgets and deletes them.
void Form1::buildControls() {
    Image1 = new QLabel(this);
    Image1->setGeometry(pixels(kBackgroundRect));
    Image1->setPixmap(picture(u"background", pixels(kBackgroundRect).size()));
    // Without tracking, moves would arrive only while a mouse button is held, and eventFilter
    // could not clear a hover picture when the pointer slides off a button.
    Image1->setMouseTracking(true);
    Image1->installEventFilter(this);

    // The title sizes itself to its text, which keeps to the room before the minimise button.
    const QPoint titlePlace = twipsToPixels(kTitlePlace.x(), kTitlePlace.y(), kDesignScale);
    const int titleRoom = pixels(kMinimiseRect).left() - kTextGap - titlePlace.x();
    Label3 = addText(*this, QString(), QRect(titlePlace, QSize(titleRoom, 0)), u"#a0a4aa"_s);
    // The label starts with height 0, so it gets one line's height before the caption is fitted
    // into 432 - 4 - 64 = 364 pixels. adjustSize then shrinks it to the text, and with it the part
    // of the title that drags the window.
    Label3->resize(titleRoom, Label3->fontMetrics().height());
    setFittedText(*Label3, kCaption);
    Label3->adjustSize();
    Label1 = addText(*this, u"JPG, PNG, BMP Image File"_s, pixels(kPictureTextRect), u"white"_s);
    // Its text waits until Label6 exists, whose left edge limits it: 347 - 4 - 248 leaves 95 of
    // the label's own 193 pixels.
    Label2 = addText(*this, QString(), pixels(kSoundTextRect), u"white"_s);
    txtimage = addPathBox(*this, pixels(kPictureBoxRect));
    txtsound = addPathBox(*this, pixels(kSoundBoxRect));
    Label6 = addText(*this, QString(), pixels(kOutputTextRect), u"white"_s, textFont(QFont::Bold));
    Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setFittedText(*Label6, u"Set Output Folder"_s);
    Label6->setCursor(Qt::PointingHandCursor);
    // The MP3 text's place runs on under the output-folder text: it keeps to the part before.
    setFittedText(*Label2, u"MP3 Audio File(s)"_s, Label6->x() - kTextGap - Label2->x());
    // Has neither text nor picture: an invisible area over the background that takes the clicks
    // for the home page.
    Label4 = addText(*this, QString(), pixels(kHomeRect), u"transparent"_s);
    Label4->setCursor(Qt::PointingHandCursor);
    txtmsg = addText(*this, QString(), pixels(kStatusRect), u"white"_s);
    Label5 = addText(*this, QString(), pixels(kProgressTextRect), u"white"_s);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(pixels(kBarRect));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);
    ProgressBar1->hide();
    soundnew = new QLineEdit(u"Untitled"_s, this);
    soundnew->hide();
    Timer2 = new QTimer(this);
    Timer2->setInterval(kTimer2Interval);
    connect(Timer2, &QTimer::timeout, this, &Form1::Timer2_Timer);

    Label6->installEventFilter(this);
    Label4->installEventFilter(this);
    installGrabPointDrag(*this, {Image1, Label3});
}

void Form1::buildButtons() {
    using Hover = PictureButton::Hover;
    const auto pictures = [](QStringView name, QRect placeTwips, QRect pressedTwips) {
        const QRect place = pixels(placeTwips);
        const QRect pressedPlace = pixels(pressedTwips);
        return PictureButton::Pictures{
            picture(name, place.size()), picture(QString(name + u"hi"_s), place.size()),
            picture(QString(name + u"down"_s), pressedPlace.size()), place, pressedPlace};
    };
    encodeButton = new PictureButton(
        *this, Hover::Swap, pictures(u"encode", kEncodeRect, kEncodeDownRect), u"Encode"_s);
    uploadButton = new PictureButton(
        *this, Hover::Swap, pictures(u"upload", kUploadRect, kUploadDownRect), u"Upload"_s);
    outputButton =
        new PictureButton(*this, Hover::OnTop, pictures(u"output", kOutputRect, kOutputRect),
                          u"Open output folder"_s);
    pictureButton = new PictureButton(*this, Hover::PressOnly,
                                      pictures(u"picture", kChoosePictureRect, kChoosePictureRect),
                                      u"Choose picture"_s);
    soundButton = new PictureButton(*this, Hover::PressOnly,
                                    pictures(u"sound", kChooseSoundRect, kChooseSoundRect),
                                    u"Choose sound"_s);
    minimiseButton =
        new PictureButton(*this, Hover::OnTop,
                          pictures(u"minimise", kMinimiseRect, kMinimiseDownRect), u"Minimise"_s);
    minimiseButton->setHideHoverAfterRelease(true);
    closeButton = new PictureButton(*this, Hover::OnTop, pictures(u"close", kCloseRect, kCloseRect),
                                    u"Close"_s);
    // connectRun ties this label's enabled state to the run, so it has to be set before that call.
    Image5 = encodeButton->normal;

    connect(encodeButton, &PictureButton::released, this, &Form1::cmdstart_Click);
    connect(uploadButton, &PictureButton::released, this, &Form1::openUploadPage);
    connect(outputButton, &PictureButton::released, this, &Form1::openOutputFolder);
    connect(pictureButton, &PictureButton::released, this, &Form1::browserDialog);
    connect(soundButton, &PictureButton::released, this, &Form1::browser2Dialog);
    connect(minimiseButton, &PictureButton::released, this, &Form1::minimiseWindow);
    connect(closeButton, &PictureButton::released, this, &Form1::closeButton_Click);
}

void Form1::connectRun() {
    connect(run_, &EncodeRun::busyChanged, Image5,
            [this](bool busy) { Image5->setEnabled(!busy); });
    connect(run_, &EncodeRun::fileStarted, soundnew, &QLineEdit::setText);
    connect(run_, &EncodeRun::progress, this, &Form1::progressStep);
    connect(run_, &EncodeRun::toolStarted, this, &Form1::showToolRunning);
    connect(run_, &EncodeRun::toolFinished, this, &Form1::showToolFinished);
    connect(run_, &EncodeRun::messageDue, this, &Form1::message);
}

// Handles the mouse for labels that have no click signal of their own. The picture and sound
// buttons are left out of the hover reset because they are built as PressOnly. Nothing is consumed
// here: the base class's answer lets each event go on to the label.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1 && event->type() == QEvent::MouseMove) {
        for (PictureButton* button :
             {closeButton, minimiseButton, outputButton, encodeButton, uploadButton})
            button->resetHover();
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == Label6)
            Label6_Click();
        else if (watched == Label4)
            openHomePage();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::message(const QString& text) {
    services_.dialogs.messageBox(this, text, MessageButtons::Ok, MessageIcon::None,
                                 kTitle.toString());
}

QString Form1::webSite() const {
    return readInstallSettings(newpath).webSite;
}

void Form1::browserDialog() {
    FileDialogSettings settings;
    settings.filter = u"Image files(Jpeg,bmp,png) (*.jpg *.jpeg *.png *.bmp)"_s;
    const QStringList chosen = services_.dialogs.openFiles(this, settings);
    if (!chosen.isEmpty())
        txtimage->setText(chosen.constFirst());
}

void Form1::browser2Dialog() {
    FileDialogSettings settings;
    settings.filter = u"MP3 files (*.mp3)"_s;
    settings.multiSelect = true;
    const QStringList chosen = services_.dialogs.openFiles(this, settings);
    if (chosen.isEmpty())
        return; // the earlier choice stays
    // sound_ is what the run encodes and txtsound only shows it, yet cmdstart_Click tests
    // txtsound, so the two must change together.
    sound_ = encoder::soundChoice(chosen);
    txtsound->setText(sound_.soundText);
}

void Form1::Label6_Click() {
    const QString folder = services_.dialogs.pickFolder(this, u"Select an output folder..."_s);
    if (folder.isEmpty())
        return;
    outputdir = folder.section(QChar(u'\0'), 0, 0);
    if (!outputdir.endsWith(u'/'))
        outputdir += u'/';
    // A run in progress reads the folder when it saves a video, so the change already counts for
    // the file being encoded now. With no run going on, the next job brings outputdir along
    // anyway.
    run_->setOutputFolder(outputdir);
}

void Form1::openOutputFolder() {
    services_.shell.openUrl(outputdir);
}

void Form1::openUploadPage() {
    services_.shell.openUrl(webSite() + u"/upload"_s);
}

void Form1::openHomePage() {
    services_.shell.openUrl(webSite() + u'/');
}

void Form1::minimiseWindow() {
    showMinimized();
}

// While a tool runs, this is called from the event handling inside runTool, so the run waits below
// on the stack until the question is answered; FFmpeg itself goes on working. With any answer but
// Ok the run then carries on.
void Form1::closeButton_Click() {
    if (!run_->isBusy()) {
        services_.endAtOnce();
        return;
    }
    if (services_.dialogs.messageBox(this, u"Do you wish to cancel encoding?"_s,
                                     MessageButtons::OkCancel, MessageIcon::None,
                                     kTitle.toString()) != MessageAnswer::Ok)
        return;
    Cancel();
}

// The event is ignored even when nothing is running, since the program ends through endAtOnce and
// not by the window closing.
void Form1::closeEvent(QCloseEvent* event) {
    // The window system's close (keys, taskbar) takes the close button's way, so a run is
    // never dropped without the question.
    event->ignore();
    closeButton_Click();
}

void Form1::GotADrop(const QString& strfile) {
    if (isMp3(strfile)) {
        sound_ = encoder::soundChoice({strfile});
        txtsound->setText(sound_.soundText);
    } else if (isPicture(strfile)) {
        txtimage->setText(strfile);
    }
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    // Of several dropped files only the first is taken: five MP3 files dropped together give a
    // choice of one.
    if (!urls.isEmpty() && urls.constFirst().isLocalFile())
        GotADrop(urls.constFirst().toLocalFile());
}

// run() returns only when the run is over, so this call lasts just as long. A second click can
// come in while a tool is awaited, and the busy test keeps it from starting a run inside the
// first.
void Form1::cmdstart_Click() {
    if (txtsound->text().isEmpty()) {
        message(u"You must first add an audio file"_s);
        return;
    }
    if (run_->isBusy()) {
        message(u"Encoding in progress..."_s);
        return;
    }
    // The run keeps the choices of this moment; a new choice during the run is the next one's.
    run_->run({newpath, outputdir, sound_, txtimage->text()});
}

// Called with the number of files done, it shows the next one as current. With three files the
// calls (0, 3), (1, 3) and (2, 3) set the bar to 33, 66 and 100, the last while the third file is
// still to be encoded; (3, 3) clears the text and stops the timer. A single file has no shares to
// show: (0, 1) starts the sweep and (1, 1) ends it.
void Form1::progressStep(int index, int last) {
    if (index + 1 > last) {
        setFittedText(*Label5, u" "_s);
        Timer2->stop();
    } else if (last == 1) {
        Timer2->start();
    } else {
        Timer2->stop();
        setFittedText(*Label5, progressText(index + 1, last));
        ProgressBar1->setMaximum(100);
        ProgressBar1->setValue((index + 1) * 100 / last);
    }
}

// Runs for each tool that starts, the audio step as well as the video step. The bar and txtmsg lie
// over the same place, so one is hidden whenever the other shows.
void Form1::showToolRunning() {
    txtmsg->hide();
    ProgressBar1->show();
}

void Form1::showToolFinished() {
    ProgressBar1->hide();
    txtmsg->show();
    setFittedText(*txtmsg, u"MP3 to FLV Conversion Complete!"_s);
}

// The order counts. FFmpeg is told to stop first, so that it does not go on writing while the
// working files are deleted. The deletion falls to this method because a cancelled encodeFile
// returns without cleaning up. endAtOnce comes last, as it ends the process.
void Form1::Cancel() {
    run_->cancel();
    message(u"Encoding Aborted"_s);
    deleteWorkingFiles(newpath);
    services_.endAtOnce();
}

void Form1::Timer2_Timer() {
    const int value = ProgressBar1->value();
    ProgressBar1->setValue(value <= 95 ? value + 5 : 0);
}

} // namespace lyravo::encoder

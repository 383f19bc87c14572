#pragma once

#include "common/installsettings.h"
#include "common/twips.h"
#include "player/bridge/mediagrants.h"
#include "player/bridge/transport.h"
#include "player/mainwindow/mainframe.h"
#include "player/mainwindow/sizemodes.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <memory>

class QMouseEvent;
class QTimer;

namespace lyravo {

class Browser;
class CommandChannel;
class Forms;
class Page;
class PictureBox;
class TextBox;
struct Platform;

// The player window: a frameless frame around the hosted browser WebBrowser1 that shows
// the player page. Its public members are the player's state, read and written by the
// other windows and subsystems; texts unless noted, mode flags hold "true" or "false".
//
// The window lives in one folder, player/mainwindow, which every subsystem reaches it
// through; its members are spread over files by concern: loading (frmMain.cpp), page
// initialisation (pageinit.cpp), navigation events (navigation.cpp), the unload
// (shutdown.cpp), the window events and caption buttons (frameevents.cpp) and the mailbox
// (mailbox.cpp). Two parts are objects of their own: the frame with its pictures, buttons,
// layout and drag (MainFrame: mainframe.cpp, framebuttons.cpp, framedrag.cpp) and the size
// modes with their flags and changes (SizeModes: sizemodes.cpp). What belongs to a subsystem
// (the skin installation, the lyravo: actions, the hand-off texts) stays there and takes the
// window as a parameter.
class frmMain final : public QWidget {
    Q_OBJECT
    // Made first: the members named below after their controls and flags refer into them.
    MainFrame frame_{*this};
    SizeModes modes_{*this};

public:
    explicit frmMain(Forms& forms);
    ~frmMain() override;

    // Main-window loading: state, settings, window shape, skin, country, start navigation.
    // False when the start is refused (an install.ini that others can change): the user has
    // been told and every window is unloaded.
    bool load();

    // The start page with the current skin, country and settings, and its request header.
    QString startUrl() const;
    QString startHeader() const;
    void navigateToStart();
    // The start's country lookup has answered: the start page is asked for with it.
    void answerCountry(const QString& country);
    // Hands the page the skin folder at `skinPath` and loads the start page again with it.
    void reloadWithSkin(const QString& skinPath);

    // Downloads the URL into the download cache: the cached file's full path, or the empty
    // text when the download failed.
    QString DownloadFile(const QString& URL);
    // The skin installation (chrome/skininstall.cpp): downloads the skin archive, extracts it into
    // the skins folder and reloads the page with the new skin, or with "default" when the
    // archive held no usable skin. Every outcome is reported to the user.
    void ImportSkin(const QString& url);

    // Writes what the unload keeps of the user's work: the playlist store, and the settings
    // when the window is in its normal mode. True when the settings were written.
    bool saveUserData();

    // Unloads every window but the one named FormToIgnore and the error dialog.
    void UnloadAllForms(const QString& FormToIgnore);
    // The hidden button's action: the rounded shape again, then shown at the normal level
    // without being activated.
    void Command2_Click();

    // The tick of Timer1: at most one request of the page is carried out.
    void Timer1_Timer();

    // The frame and the size modes.
    MainFrame& frame() { return frame_; }
    SizeModes& sizeModes() { return modes_; }
    // The layout pass: places the frame, the buttons and the browser for the window's size.
    void Form_Resize();
    // The frame pictures and the buttons' normal pictures from the applied skin `Skin`; a
    // picture that cannot be loaded stays as it is.
    void loadSkinPictures();
    // The maximise button's release: leaves the mini player, then the maximise toggle.
    void Picture4_MouseUp();
    // The collapse button's click: opens or closes the mini player.
    void Picture5_Click();
    // The minimise button's release: leaves the mini player, then to the taskbar.
    void Picture3_MouseUp();

    // Window geometry in twips, converted with the screen's twips per pixel.
    QRect geometryTwips() const;
    void resizeTwips(int width, int height);
    void moveTwips(double left, double top);
    // Centres the window on the screen size taken at start. `Exact` halves the differences;
    // `EachRounded` takes each half (screen and window) to the nearest integer first, a half
    // to the even one.
    enum class Halves { Exact, EachRounded };
    void centreOnScreen(Halves halves);

    // The partner step of the start (handoff.cpp): tells the program named by "/hwnd" on the
    // command line, or else the first player already running, this player's mailbox.
    void ConnectPartner();
    // The partner program's mailbox handle; 0 while there is none.
    qint64 partnerHandle() const { return partnerHandle_; }
    // Texts from other programs: "SetPartner:", "Confirmed:" and "misc:" (handoff.cpp).
    void txtComm_Change(const QString& text);
    // A lyravo: URL to carry out (protocolurl.cpp).
    void Text2_Change(const QString& text);

    // Events of WebBrowser1.
    void documentComplete(const QString& url);
    void beforeNavigate(const QString& url);
    void navigateError(qint64 status);
    void titleChange(const QString& title);

    Browser& WebBrowser1() { return *browser_; }
    Page& page();
    Forms& forms() { return forms_; }
    Platform& platform() { return platform_; }
    QString settingsFile() const;
    const InstallSettings& installSettings() const { return install_; }
    const QString& clientToken() const { return clientToken_; }
    const QString& siteTxt1() const { return siteTxt1_; }
    const QString& siteTxt2() const { return siteTxt2_; }
    const TwipsPerPixel& twipsPerPixel() const { return twipsPerPixel_; }
    // File names of the plug-in programs started so far, in start order, repeats included.
    const QStringList& pluginList() const { return pluginList_; }
    // True once the unload has begun: the window reacts to nothing any more.
    bool isUnloaded() const { return unloaded_; }
    // The page title the player shows (in its taskbar caption after "Lyravo - "); empty until
    // the first one.
    const QString& shownTitle() const { return shownTitle_; }
    // How many navigations the main browser has begun: a handler that waited in a dialog
    // compares it to learn whether the page it served is still the one shown.
    quint64 navigationCount() const { return navigations_; }

    // The mailbox, into which other programs put their texts, and the protocol inbox.
    TextBox* txtComm = nullptr;
    TextBox* Text2 = nullptr;

    // The command channel's timer: polls the page twice a second while a page is shown.
    QTimer* Timer1 = nullptr;

    // The frame's controls, kept by frame_.
    PictureBox*& Image1 = frame_.Image1;     // top-left corner
    PictureBox*& Image2 = frame_.Image2;     // right edge
    PictureBox*& Image3 = frame_.Image3;     // top-right corner
    PictureBox*& Image4 = frame_.Image4;     // bottom-right corner
    PictureBox*& Image5 = frame_.Image5;     // bottom strip
    PictureBox*& Image6 = frame_.Image6;     // top strip
    PictureBox*& Image7 = frame_.Image7;     // left edge
    PictureBox*& Image8 = frame_.Image8;     // bottom-left corner
    PictureBox*& Image9 = frame_.Image9;     // size grip
    PictureBox*& Label1 = frame_.Label1;     // title text
    PictureBox*& Picture2 = frame_.Picture2; // close
    PictureBox*& Picture3 = frame_.Picture3; // minimize
    PictureBox*& Picture4 = frame_.Picture4; // maximize / restore
    PictureBox*& Picture5 = frame_.Picture5; // collapse (mini player)
    PictureBox*& Picture6 = frame_.Picture6; // back
    PictureBox*& Picture7 = frame_.Picture7; // play
    PictureBox*& Picture8 = frame_.Picture8; // pause
    PictureBox*& Picture9 = frame_.Picture9; // forward

    QString Version;
    QString ScreenWidth;  // twips, decimal
    QString ScreenHeight; // twips, decimal
    // The sizes and mode flags, kept by modes_.
    qint16& defaultplayerwidth = modes_.defaultplayerwidth;
    qint16& defaultplayerheight = modes_.defaultplayerheight;
    qint16& playerwidth = modes_.playerwidth;
    qint16& playerheight = modes_.playerheight;
    QString& maximize = modes_.maximize;
    QString& miniplayer = modes_.miniplayer;
    QString& fullscreenb = modes_.fullscreenb;
    QString& enlargelock = modes_.enlargelock;
    QString playerskin;
    QString Skin;
    QString navigatestring;
    QString playerhq;
    QString playersync;
    QString playercountry;
    QString playmode;
    QString importdir;
    QString langfile;
    QString twitterusername;
    QString twitterpassword;
    QString autotweet;

    // The local files handed to the page in this run, which the media scheme may serve.
    MediaGrants mediaGrants;

Q_SIGNALS:
    // A transport control was pressed: a frame button, a lyravo:controls/ link or a media key.
    void transportPressed(lyravo::Transport control);
    // The page title the player shows has changed.
    void shownTitleChanged(const QString& title);
    // The page announced the kind of media it plays (the "playmode" command).
    void playmodeChanged(const QString& playmode);

protected:
    // The unload: saves the playlist and, in the normal mode, the settings, ends the
    // plug-in programs and unloads the other windows.
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A size change while minimised was not laid out: the restore does it.
    void changeEvent(QEvent* event) override;
    // The window's own surface starts the press-and-drag routine like the top frame.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void clearInterruptedWrites();
    void recordScreenSize();
    void readSettingsIntoMembers();
    void refuseStart(const QString& reason);
    void shapeWindow();
    void checkSkin();
    void connectBrowserEvents();

    // Page initialisation steps.
    bool isSignInPage(const QString& url);
    void signIn();
    void replaceWithErrorDialog(const QString& detail);
    void readLanguageScript();
    void runPlugins();

    // Navigation steps.
    void applySavedSize();
    void showTitle(const QString& title);

    // A text has arrived in this program's mailbox.
    void receiveMail(const QString& text);

    void writeSettingsBack();
    void endPluginPrograms();

    Forms& forms_;
    Platform& platform_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<CommandChannel> commands_;
    InstallSettings install_;
    QString clientToken_;
    QString siteTxt1_;
    QString siteTxt2_;
    TwipsPerPixel twipsPerPixel_;
    QStringList pluginList_;
    qint64 partnerHandle_ = 0;
    quint64 navigations_ = 0;
    QString shownTitle_;
    bool unloaded_ = false;
};

} // namespace lyravo

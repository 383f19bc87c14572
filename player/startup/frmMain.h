#pragma once

#include "common/installsettings.h"
#include "common/twips.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

#include <memory>

class QTimer;

namespace lyravo {

class Browser;
class CommandChannel;
class Forms;
class Page;
struct Platform;

// The player window: a frameless frame around the hosted browser WebBrowser1 that shows
// the player page. Its public members are the player's state, read and written by the
// other windows and subsystems; texts unless noted, mode flags hold "true" or "false".
//
// Its behaviour is spread over the files of the startup folder by concern: loading
// (frmMain.cpp), page initialisation (pageinit.cpp), navigation events (navigation.cpp)
// and the unload (shutdown.cpp).
class frmMain final : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(Forms& forms);
    ~frmMain() override;

    // Main-window loading: state, settings, window shape, skin, country, start navigation.
    void load();

    // The start page with the current skin, country and settings, and its request header.
    QString startUrl() const;
    QString startHeader() const;
    void navigateToStart();

    // Downloads the URL into the download cache: the cached file's full path, or the empty
    // text when the download failed.
    QString DownloadFile(const QString& URL);
    // The skin installation (skininstall.cpp): downloads the skin archive, extracts it into
    // the skins folder and reloads the page with the new skin, or with "default" when the
    // archive held no usable skin. Every outcome is reported to the user.
    void ImportSkin(const QString& url);

    // Unloads every window but the one named FormToIgnore and the error dialog.
    void UnloadAllForms(const QString& FormToIgnore);
    // The hidden button's action: the rounded shape again, then shown at the normal level
    // without being activated.
    void Command2_Click();

    // The tick of Timer1: at most one request of the page is carried out.
    void Timer1_Timer();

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

    // The command channel's timer: polls the page twice a second while a page is shown.
    QTimer* Timer1 = nullptr;

    QString Version;
    QString ScreenWidth;  // twips, decimal
    QString ScreenHeight; // twips, decimal
    qint16 defaultplayerwidth = 0;
    qint16 defaultplayerheight = 0;
    qint16 playerwidth = 0;
    qint16 playerheight = 0;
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
    QString maximize = QStringLiteral("false");
    QString miniplayer = QStringLiteral("false");
    QString fullscreenb = QStringLiteral("false");
    QString enlargelock = QStringLiteral("false");

protected:
    // The unload: saves the playlist and, in the normal mode, the settings, ends the
    // plug-in programs and unloads the other windows.
    void closeEvent(QCloseEvent* event) override;

private:
    void recordScreenSize();
    void readSettingsIntoMembers();
    void shapeWindow();
    void checkSkin();
    void connectBrowserEvents();

    // Page initialisation steps.
    bool isSignInPage(const QString& url);
    void signIn();
    void failStart();
    void readLanguageScript();
    void runPlugins();

    // Navigation steps.
    void applySavedSize();
    void centreOnScreen();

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
    TwipsPerPixel resizeBand_; // ten pixels, in twips
    QStringList pluginList_;
    bool unloaded_ = false;
};

// True when the text is "true" without regard to case, the way mode flags are compared.
bool isTrue(const QString& flag);

} // namespace lyravo

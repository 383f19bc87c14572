#include "player/mainwindow/frmMain.h"

#include "common/files.h"
#include "common/programfolder.h"
#include "common/taskbar.h"
#include "common/windowdrag.h"
#include "common/windowshape.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/downloads.h"
#include "platform/mailbox.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/commandchannel.h"
#include "player/bridge/playlists.h"
#include "player/chrome/skinfolder.h"
#include "player/chrome/skininstall.h"
#include "player/forms.h"
#include "player/protocol/registry.h"
#include "player/protocol/textbox.h"
#include "player/startup/frmSplashscreen.h"
#include "player/startup/settingsstore.h"
#include "player/startup/startpage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace lyravo {
namespace {

constexpr qint16 kDefaultWidthTwips = 11970;
constexpr qint16 kDefaultHeightTwips = 7170;
constexpr std::chrono::milliseconds kCommandPollInterval{500};

} // namespace

frmMain::frmMain(Forms& forms)
    : mediaGrants(inProgramFolder(MediaGrants::kLedgerFile))
    , forms_(forms)
    , platform_(forms.platform())
    , browser_(platform_.createBrowser()) {
    Timer1 = new QTimer(this);
    Timer1->setInterval(kCommandPollInterval);
    commands_ = std::make_unique<CommandChannel>(*this);
    connect(Timer1, &QTimer::timeout, this, &frmMain::Timer1_Timer);
    txtComm = new TextBox(this);
    Text2 = new TextBox(this);
    connect(txtComm, &TextBox::changed, this, &frmMain::txtComm_Change);
    connect(Text2, &TextBox::changed, this, &frmMain::Text2_Change);
    connect(&platform_.mailbox, &Mailbox::textReceived, this, &frmMain::receiveMail);
    connectBrowserEvents();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The taskbar window Form6 is the player's one taskbar button.
    keepOutOfTaskbar(*this);
    setWindowTitle(QStringLiteral("Lyravo Player"));
    twipsPerPixel_ = lyravo::twipsPerPixel(QGuiApplication::primaryScreen());
    frame_.create();
    discardCtrlN(*this);
    resize(twipsToPixels(kDefaultWidthTwips, twipsPerPixel_.x),
           twipsToPixels(kDefaultHeightTwips, twipsPerPixel_.y));
}

frmMain::~frmMain() = default;

void frmMain::connectBrowserEvents() {
    connect(browser_.get(), &Browser::documentComplete, this, &frmMain::documentComplete);
    connect(browser_.get(), &Browser::beforeNavigate, this, &frmMain::beforeNavigate);
    connect(browser_.get(), &Browser::navigateError, this,
            [this](const QString&, int status) { navigateError(status); });
    connect(browser_.get(), &Browser::titleChange, this, &frmMain::titleChange);
}

void frmMain::Timer1_Timer() {
    commands_->tick();
}

Page& frmMain::page() {
    return browser_->page();
}

QString frmMain::settingsFile() const {
    return inProgramFolder(kSettingsFileName);
}

bool frmMain::load() {
    install_ = readInstallSettings(programFolder());
    if (install_.refused()) {
        refuseStart(install_.refusal);
        return false;
    }
    clearInterruptedWrites();
    recordScreenSize();
    defaultplayerwidth = kDefaultWidthTwips;
    defaultplayerheight = kDefaultHeightTwips;
    miniplayer = fullscreenb = maximize = QStringLiteral("false");
    readSettingsIntoMembers();
    RegisterProtocol(platform_);
    ConnectPartner();
    forms_.sLock = QStringLiteral("false");
    enlargelock = QStringLiteral("false");
    shapeWindow();
    // From here on a failing step is skipped and the start goes on.
    checkSkin();
    navigatestring = skinFolderId(skinFolder(programFolder(), playerskin));
    commands_->watchPage();
    // The lookup runs while the web engine starts (begun by the program's start already); the
    // start page is asked for once both are there, so the country request still comes first.
    forms_.countryLookup.whenAnswered(platform_.http, install_.webSite, this,
                                      [this](const QString& country) { answerCountry(country); });
    return true;
}

void frmMain::answerCountry(const QString& country) {
    if (unloaded_)
        return;
    playercountry = country;
    navigateToStart();
}

// Servers and update key from a file that others could have written are not trusted: the
// player says why and ends before it asks any server for anything.
void frmMain::refuseStart(const QString& reason) {
    std::fprintf(stderr, "lyravo: %s\n", qPrintable(reason));
    platform_.dialogs.messageBox(nullptr, reason, MessageButtons::Ok, MessageIcon::Critical,
                                 QString());
    forms_.unloadAllForms(QString());
}

// A player killed while it wrote a file leaves the part file of that write beside it.
void frmMain::clearInterruptedWrites() {
    removeInterruptedWrites(programFolder());
    removeInterruptedWrites(playlistFolder());
}

void frmMain::recordScreenSize() {
    const QSize screen = screenSizeInTwips(QGuiApplication::primaryScreen(), twipsPerPixel_);
    ScreenWidth = QString::number(screen.width());
    ScreenHeight = QString::number(screen.height());
}

// A missing file, or a width or height that is no 16-bit number, leaves the defaults.
void frmMain::readSettingsIntoMembers() {
    const StoredSettings stored = readSettings(settingsFile());
    playerskin = stored.skin;
    playerhq = stored.hq;
    playersync = stored.sync;
    playerwidth = stored.width.value_or(defaultplayerwidth);
    playerheight = stored.height.value_or(defaultplayerheight);
    twitterusername = stored.twitterUsername;
    twitterpassword = stored.twitterPassword;
    autotweet = stored.autotweet;
    clientToken_ = stored.clientToken;
    siteTxt1_ = stored.siteTxt1;
    siteTxt2_ = stored.siteTxt2;
}

void frmMain::shapeWindow() {
    frame_.round();
    applyTaskbarMinimizeBit(*this);
}

void frmMain::checkSkin() {
    if (!isUsableSkin(programFolder(), playerskin))
        playerskin = QString::fromUtf16(kDefaultSkin);
}

QString frmMain::startUrl() const {
    return lyravo::startUrl(install_.playerServer,
                            {playercountry, Version, playersync, playerhq, navigatestring});
}

QString frmMain::startHeader() const {
    return lyravo::startHeader(clientToken_);
}

void frmMain::reloadWithSkin(const QString& skinPath) {
    navigatestring = skinFolderId(skinPath);
    navigateToStart();
}

QString frmMain::DownloadFile(const QString& URL) {
    return platform_.downloads.downloadFile(URL, kSkinArchiveDownload);
}

void frmMain::ImportSkin(const QString& url) {
    installSkin(*this, url);
}

void frmMain::navigateToStart() {
    browser_->navigate(startUrl(), startHeader());
}

} // namespace lyravo

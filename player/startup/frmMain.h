#pragma once

#include "common/installsettings.h"
#include "common/twips.h"

#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <memory>

namespace lyravo {

class Browser;
class Forms;
struct Platform;

// The player window: a frameless frame around the hosted browser WebBrowser1 that shows
// the player page. Its public members are the player's state, read and written by the
// other windows and subsystems; texts unless noted, mode flags hold "true" or "false".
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

    Browser& WebBrowser1() { return *browser_; }
    QString settingsFile() const;
    const InstallSettings& installSettings() const { return install_; }
    const QString& clientToken() const { return clientToken_; }
    const QString& siteTxt1() const { return siteTxt1_; }
    const QString& siteTxt2() const { return siteTxt2_; }
    const TwipsPerPixel& twipsPerPixel() const { return twipsPerPixel_; }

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

private:
    void recordScreenSize();
    void readSettingsIntoMembers();
    void shapeWindow();
    void checkSkin();

    Forms& forms_;
    Platform& platform_;
    std::unique_ptr<Browser> browser_;
    InstallSettings install_;
    QString clientToken_;
    QString siteTxt1_;
    QString siteTxt2_;
    TwipsPerPixel twipsPerPixel_;
    TwipsPerPixel resizeBand_; // ten pixels, in twips
};

} // namespace lyravo

// The unload of the main window, which ends the player.

#include "common/twips.h"
#include "platform/browser.h"
#include "platform/mailbox.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/playlists.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/processroutines.h"
#include "player/startup/settingsstore.h"

#include <QCloseEvent>
#include <QTimer>

namespace lyravo {

void frmMain::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    if (unloaded_)
        return;
    unloaded_ = true;
    // An unloaded window reacts to nothing any more.
    Timer1->stop();
    browser_->disconnect(this);
    // Other programs no longer find this player; a link goes to another or starts a new one.
    // One that found it just before is refused rather than taken and dropped.
    platform_.mailbox.setPartnerProperty(0);
    platform_.mailbox.stopReceiving();

    if (saveUserData())
        endPluginPrograms();
    UnloadAllForms(objectName());
}

bool frmMain::saveUserData() {
    savePlaylistStore(WebBrowser1(), install_.playerServer);
    // A window that is not in its normal size keeps the settings of the last normal close.
    if (!modes_.isNormalSize())
        return false;
    writeSettingsBack();
    return true;
}

void frmMain::writeSettingsBack() {
    SettingsToWrite values;
    values.widthTwips = pixelsToTwips(width(), twipsPerPixel_.x);
    values.heightTwips = pixelsToTwips(height(), twipsPerPixel_.y);
    values.skin = playerskin;
    values.hq = playerhq;
    values.sync = playersync;
    values.autotweet = autotweet;
    values.twitterUsername = twitterusername;
    values.twitterPassword = twitterpassword;
    writeSettings(settingsFile(), values);
}

// Each entry ends one process of that name; a name listed twice ends two.
void frmMain::endPluginPrograms() {
    for (const QString& name : std::as_const(pluginList_))
        KillProcessByName(platform_.processes, name);
}

void frmMain::UnloadAllForms(const QString& FormToIgnore) {
    forms_.unloadAllForms(FormToIgnore);
}

} // namespace lyravo

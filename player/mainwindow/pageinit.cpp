// Page initialisation: what the host does each time a page has completed loading.

#include "common/files.h"
#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/urlcode.h"
#include "common/windowshape.h"
#include "platform/browser.h"
#include "platform/mailbox.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "player/bridge/pagefields.h"
#include "player/bridge/playlists.h"
#include "player/chrome/skinfolder.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/startup/frmSplashscreen.h"
#include "player/update/updatecheck.h"
#include "player/windows/Dialog.h"
#include "player/windows/Form3.h"
#include "player/windows/Form4.h"
#include "player/windows/Form6.h"

#include <QLabel>
#include <QTimer>

namespace lyravo {
namespace {

constexpr char16_t kSignInTitle[] = u"Lyravo.com";
constexpr char16_t kLanguageScript[] = u"language.ini";
constexpr char16_t kPluginFolder[] = u"Plugins";

bool endsWithNoCase(const QString& text, QStringView ending) {
    return text.endsWith(ending, Qt::CaseInsensitive);
}

} // namespace

void frmMain::documentComplete(const QString& url) {
    if (unloaded_ || url.compare(u"about:blank", Qt::CaseInsensitive) == 0)
        return;
    if (isSignInPage(url)) {
        signIn();
        return;
    }
    // A page from anywhere but the player server ends the start before it is handed the
    // playlist or polled for commands. The update check hands the page nothing, so it runs
    // all the same: a player whose server page fails can still be updated.
    if (!isBelowBaseUrl(url, install_.playerServer)) {
        if (!runAutomaticUpdateCheck(*this).playerEnded)
            replaceWithErrorDialog(QString());
        return;
    }
    Timer1->start();
    forms_.sLock = QStringLiteral("true");
    Page& p = page();
    p.runScript(scriptCall(u"loadHandler"));
    mediaGrants.grantRecordedFileUrlsIn(loadPlaylistStore(p));
    p.runScript(scriptCall(u"defaultPlaymode"));
    Skin = playerskin;
    const UpdateCheckResult update = runAutomaticUpdateCheck(*this);
    if (update.playerEnded)
        return;
    loadSkinPictures();
    applyDropShadow(*this);
    readLanguageScript();
    runPlugins();
    p.runScript(scriptCall(u"checkPlayerSize"));
    p.runScript(langfile);
    p.runScript(scriptCall(u"languageSet"));
    forms_.unload(forms_.find<frmSplashscreen>());
    forms_.unload(forms_.find<Form4>());
    if (Form6* taskbar = forms_.open<Form6>())
        taskbar->showButton();
    show();
    p.runScript(scriptCall(u"checkFlash"));
    ForceFore(*this);
    Command2_Click();
    if (Form3* messageCentre = update.showMessageCentre ? forms_.open<Form3>() : nullptr)
        messageCentre->show();
    // From now on a lyravo: URL handed over takes effect in this page.
    platform_.mailbox.setPartnerReady();
}

// The web site's sign-in page, which the page can lead to: only a page of the web site
// itself gets the sign-in values, never a foreign page that carries the same title.
bool frmMain::isSignInPage(const QString& url) {
    return page().title().compare(kSignInTitle, Qt::CaseInsensitive) == 0 &&
           isBelowBaseUrl(url, install_.webSite);
}

// The stored values go into a document of the web site only, checked by the document as
// they are typed.
void frmMain::signIn() {
    Page& p = page();
    const PageOrigin origin(p, urlOrigin(install_.webSite));
    using namespace pagefields;
    p.writeField(kSignInForm, kSignIn1, siteTxt1_);
    p.writeField(kSignInForm, kSignIn2, siteTxt2_);
    p.clickField(kSignInForm, kSignInButton);
}

// The error dialog replaces the player, with `detail` in its detail line when there is one.
// The unload of the main window goes last: it ends every other window.
void frmMain::replaceWithErrorDialog(const QString& detail) {
    if (Dialog* dialog = forms_.open<Dialog>()) {
        dialog->show();
        if (!detail.isEmpty())
            dialog->Label2->setText(detail);
    }
    forms_.unload(forms_.find<frmSplashscreen>());
    forms_.unload(forms_.find<Form4>());
    forms_.unload(this);
}

// A missing script keeps the text of the previous skin.
void frmMain::readLanguageScript() {
    const QString path = skinFolder(programFolder(), playerskin) + u'/' + kLanguageScript;
    if (const std::optional<QString> text = readTextFile(path))
        langfile = *text;
}

// Files ending in "lyv" are scripts for the page; files ending in "exe" are programs, started
// and listed so that the unload can end them. Anything else is left alone.
void frmMain::runPlugins() {
    const QString folder = inProgramFolder(kPluginFolder);
    for (const QString& name : listFolderFiles(folder)) {
        const QString path = folder + u'/' + name;
        if (endsWithNoCase(path, u"lyv")) {
            if (const std::optional<QString> script = readTextFile(path))
                page().runScript(*script);
        } else if (endsWithNoCase(path, u"exe")) {
            if (platform_.shell.startProgram(path, {}, {}))
                pluginList_.append(name);
        }
    }
}

void frmMain::Command2_Click() {
    frame_.round();
    showWithoutActivating(*this, false);
}

} // namespace lyravo

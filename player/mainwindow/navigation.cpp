// The events of the main browser around a navigation: before it, its failure, and the
// changes of the document title.

#include "common/programfolder.h"
#include "common/scriptquote.h"
#include "common/twips.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "platform/sound.h"
#include "player/bridge/documentguard.h"
#include "player/bridge/playlists.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/modeflags.h"
#include "player/windows/Form4.h"
#include "player/windows/Form6.h"

#include <QTimer>

namespace lyravo {
namespace {

constexpr char16_t kReloadSound[] = u"init.dll";
constexpr char16_t kNoTweetTitle[] = u"The YouTube Media Player";
// The error dialog shows the failure's status code multiplied by this.
constexpr qint64 kStatusCodeFactor = 73;

} // namespace

// Sizes and centres the window, saves the page's playlist and, unless the page only moves
// within itself, hides the player until the new page has been initialised.
void frmMain::beforeNavigate(const QString& url) {
    if (unloaded_)
        return;
    applySavedSize();
    centreOnScreen(Halves::Exact);
    savePlaylistStore(WebBrowser1(), install_.playerServer);
    if (url.compare(u"about:blank", Qt::CaseInsensitive) == 0)
        return;
    ++navigations_;
    Timer1->stop();
    const bool reload = isTrue(forms_.sLock);
    if (reload)
        platform_.sound.play(inProgramFolder(kReloadSound));
    if (url.contains(u'#'))
        return;
    if (!isFalse(forms_.sLock)) {
        if (Form6* taskbar = forms_.open<Form6>())
            taskbar->hide();
        if (Form4* loading = forms_.open<Form4>())
            loading->show();
    }
    hide();
}

// A saved size takes effect only where it is larger than the default.
void frmMain::applySavedSize() {
    QSize size = this->size();
    if (playerwidth > defaultplayerwidth)
        size.setWidth(twipsToPixels(playerwidth, twipsPerPixel_.x));
    if (playerheight > defaultplayerheight)
        size.setHeight(twipsToPixels(playerheight, twipsPerPixel_.y));
    resize(size);
}

// The error dialog replaces the player; its detail line carries the coded status.
void frmMain::navigateError(qint64 status) {
    if (unloaded_)
        return;
    replaceWithErrorDialog(QString::number(status * kStatusCodeFactor));
}

void frmMain::titleChange(const QString& title) {
    if (unloaded_)
        return;
    // The account goes to the player's own page only, whichever document raised the change.
    if (!title.contains(kNoTweetTitle, Qt::CaseInsensitive) &&
        autotweet.compare(u"on", Qt::CaseInsensitive) == 0)
        runInDocumentBelow(*browser_, install_.playerServer,
                           scriptCall(u"tweet", {twitterusername, twitterpassword}));
    if (!title.contains(u'#')) {
        QString shown = title;
        shown.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
        showTitle(shown);
    }
}

// The taskbar caption shows the title; the others learn it from here.
void frmMain::showTitle(const QString& title) {
    if (Form6* taskbar = forms_.open<Form6>())
        taskbar->showCaption(u"Lyravo - " + title);
    if (title == shownTitle_)
        return;
    shownTitle_ = title;
    Q_EMIT shownTitleChanged(shownTitle_);
}

} // namespace lyravo

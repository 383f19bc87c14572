/*
 * Lists the cached entries in a list widget and then deletes them by walking its rows. The list is
 * the working set: Clear can only delete what listCache has put there, so listing comes first, and
 * a second listing shows what is left. The engine's cache takes part as one more row, told from
 * the download entries by its URL.
 */
#include "player/windows/Cache.h"

#include "platform/browser.h"
#include "platform/downloads.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form8.h"
#include "player/windows/companions.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace lyravo {
namespace {

// Cookies are told by their URLs, as the cache names them.
constexpr QStringView kCookieMark = u"Cookie";

} // namespace

Cache::Cache(Forms& forms)
    : List1(new QListWidget(this))
    , Label1(new QLabel(this))
    , Command2(new QPushButton(this))
    , Command3(new QPushButton(this))
    , forms_(forms) {
    setWindowTitle(QStringLiteral("Lyravo Cache"));
    Label1->setTextFormat(Qt::PlainText);
}

// The engine's cache is one entry: the browsers cannot name what they keep in it.
void Cache::listCache() {
    List1->clear();
    List1->addItems(forms_.platform().downloads.cacheEntries());
    if (frmMain* main = forms_.find<frmMain>())
        List1->addItem(main->WebBrowser1().httpCacheUrl());
}

void Cache::Clear() {
    hide();
    Command2->setText(QStringLiteral("Delete Selected"));
    Command3->setText(QStringLiteral("Delete All"));
    Label1->clear();
    listCache();
    // The count is taken before the deletion and includes the engine's row: three download entries
    // and an open main window give "4 files listed."
    Label1->setText(QString::number(List1->count()) + u" files listed.");

    frmMain* main = forms_.find<frmMain>();
    const QString engineCache = main ? main->WebBrowser1().httpCacheUrl() : QString();
    for (int row = 0; row < List1->count(); ++row) {
        const QString url = List1->item(row)->text();
        if (url.contains(kCookieMark))
            continue;
        // The engine's row names no download entry, so it is cleared through the browser instead.
        // Rows are not removed inside the loop, which keeps the index valid.
        if (main && url == engineCache)
            main->WebBrowser1().clearHttpCache();
        else
            forms_.platform().downloads.deleteCacheEntry(url);
    }
    listCache();
    List1->clearSelection();
}

void clearCache(frmMain& main, const QString&) {
    if (Cache* cache = main.forms().open<Cache>())
        cache->Clear();
    showToast(main.forms(), QStringLiteral("Cache Cleared"));
}

} // namespace lyravo

/*
 * Lists the favourites stored in one of two files, chosen by the selected tab, and hands an entry
 * to the player page as a script call or removes it. Selecting a tab fills the list from its file,
 * and both buttons then work on the selected row. Removal reads the file once more before
 * rewriting it, since the page can append to it while the window is open. That merge relies on the
 * list keeping the file's order.
 */
#include "player/windows/Form10.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "common/scriptquote.h"
#include "common/twips.h"
#include "common/urlcode.h"
#include "platform/dialogs.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/protocol/foreground.h"
#include "player/windows/favorites.h"
#include "player/windows/pictures.h"

#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>

namespace lyravo {
namespace {

// Places and sizes in twips, shown with the screen's twips per pixel.
constexpr QSize kClientSize{4500, 3015};
constexpr QRect kTabRect{120, 120, 4215, 2295};
constexpr QRect kListRect{240, 600, 3975, 1620};
constexpr QRect kActionRect{1680, 2520, 2655, 375};
constexpr QRect kRemoveRect{120, 2520, 1455, 375};

// The tabs are told by their captions.
const QString kStationsTab = QStringLiteral("Radio Stations");
const QString kChannelsTab = QStringLiteral("Channels");

} // namespace

Form10::Form10(Forms& forms)
    : TabStrip1(new QTabWidget(this))
    , List2(new QListWidget(this))
    , Command1(new QPushButton(this))
    , Command2(new QPushButton(QStringLiteral("Remove"), this))
    , forms_(forms) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Lyravo Favorites"));
    setWindowIcon(programIcon());
    setFixedSize(twipsToScreenPixels(kClientSize));
    TabStrip1->setGeometry(twipsToScreenPixels(kTabRect));
    TabStrip1->addTab(new QWidget, kStationsTab);
    TabStrip1->addTab(new QWidget, kChannelsTab);
    // The list lies on the tab area; it belongs to no tab.
    List2->setGeometry(twipsToScreenPixels(kListRect));
    List2->setSelectionMode(QAbstractItemView::SingleSelection);
    // Command2_Click compares the rows with the start of the file, so they must stay in file
    // order.
    List2->setSortingEnabled(false);
    List2->raise();
    Command1->setGeometry(twipsToScreenPixels(kActionRect));
    Command2->setGeometry(twipsToScreenPixels(kRemoveRect));

    // A click on the selected tab reads its file again, as a click on the other one does.
    connect(TabStrip1->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        // A click on the other tab fails this test and is left to currentChanged, so one click
        // does not read the file twice.
        if (index == TabStrip1->currentIndex())
            TabStrip1_Click();
    });
    connect(TabStrip1, &QTabWidget::currentChanged, this, &Form10::TabStrip1_Click);
    connect(Command1, &QPushButton::clicked, this, &Form10::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form10::Command2_Click);

    // Adding the first tab made it current before currentChanged was connected, so the first list
    // has to be read explicitly.
    TabStrip1_Click();
    centreOnWorkArea(*this);
}

bool Form10::onStationsTab() const {
    return TabStrip1->tabText(TabStrip1->currentIndex()) == kStationsTab;
}

QString Form10::tabFile() const {
    return inProgramFolder(onStationsTab() ? kStationFavoritesFile : kChannelFavoritesFile);
}

// Gives -1 when no row is selected, which callers must test before using it as a row number.
int Form10::selectedRow() const {
    const QList<QListWidgetItem*> selected = List2->selectedItems();
    return selected.isEmpty() ? -1 : List2->row(selected.constFirst());
}

QStringList Form10::entries() const {
    QStringList texts;
    texts.reserve(List2->count());
    for (int row = 0; row < List2->count(); ++row)
        texts.append(List2->item(row)->text());
    return texts;
}

// Refilling the list also drops the selection, so a button pressed right after a tab change finds
// no entry.
void Form10::TabStrip1_Click() {
    List2->clear();
    List2->addItems(readFavorites(tabFile()));
    Command1->setText(onStationsTab() ? QStringLiteral("Tune In")
                                      : QStringLiteral("Import Channel"));
}

void Form10::Command1_Click() {
    const bool stations = onStationsTab();
    const int row = selectedRow();
    // No selection and a selected blank row both give an empty text, and both end in the message
    // with the window left open.
    const QString entry = row < 0 ? QString() : List2->item(row)->text();
    if (entry.isEmpty()) {
        forms_.platform().dialogs.messageBox(this,
                                             stations ? QStringLiteral("Please select a station")
                                                      : QStringLiteral("Please select a channel"),
                                             MessageButtons::Ok, MessageIcon::None,
                                             programs::kPlayerTitle.toString());
        return;
    }
    if (frmMain* main = forms_.find<frmMain>()) {
        Page& page = main->page();
        if (stations) {
            // The entry is URL-encoded first and then quoted as a script string; the channel
            // import below passes its entry quoted but not URL-encoded.
            page.runScript(u"getStation(" + scriptString(URLEncode(entry), u'"') + u')');
        } else {
            page.runScript(scriptCall(u"searchTabSelect"));
            page.runScript(u"makeRequestImportFromResults(" + scriptString(entry, u'"') + u')');
        }
    }
    forms_.unload(this);
}

// Removes the selected row and keeps entries appended to the file meanwhile. Say the list shows A,
// B, C, the file now holds A, B, C, D, and B is selected: the rows left are A, C, the file still
// begins with the three shown, so D is added and A, C, D is written. With no selection the same
// merge and rewrite still run.
void Form10::Command2_Click() {
    // Taken before the removal: the file still contains the entry about to go, so only the old
    // list can match its beginning.
    const QStringList shown = entries();
    if (const int row = selectedRow(); row >= 0)
        delete List2->takeItem(row);
    QStringList kept = entries();
    // The page may have added entries since the list was read; they must not be lost.
    const QString file = tabFile();
    const QStringList onDisk = readFavorites(file);
    // The size test comes first because sliced needs a range that lies within the list. If the
    // file does not begin with the shown entries, the remaining rows alone are written.
    if (onDisk.size() > shown.size() && onDisk.sliced(0, shown.size()) == shown) {
        const QStringList added = onDisk.sliced(shown.size());
        List2->addItems(added);
        kept += added;
    }
    writeFavorites(file, kept);
}

void showFavorites(frmMain& main, const QString&) {
    Forms& forms = main.forms();
    // Looked up before opening, so a window already open keeps its tab, rows and selection.
    if (Form10* shown = forms.find<Form10>()) {
        ForceFore(*shown);
        return;
    }
    if (Form10* favorites = forms.open<Form10>())
        favorites->show();
}

} // namespace lyravo

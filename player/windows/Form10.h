#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;
class QTabWidget;

namespace lyravo {

class Forms;
class frmMain;

// The favourites window: the saved radio stations or channels, one tab each. The user tunes
// in to a station or imports a channel (both handed to the player page) or removes entries.
// The list holds the selected tab's file as last read; the files are the only store.
class Form10 final : public QWidget {
    Q_OBJECT
public:
    explicit Form10(Forms& forms);

    QTabWidget* TabStrip1; // "Radio Stations", "Channels"
    QListWidget* List2;    // the entries of the selected tab
    QPushButton* Command1; // "Tune In" / "Import Channel"
    QPushButton* Command2; // "Remove"

    // A click on a tab: its list is read again from its file.
    void TabStrip1_Click();
    // Tune In or Import Channel with the selected entry; the window closes.
    void Command1_Click();
    // Removes the selected entry and rewrites the tab's file.
    void Command2_Click();

private:
    bool onStationsTab() const;
    QString tabFile() const;
    int selectedRow() const;
    QStringList entries() const;

    Forms& forms_;
};

// Command "showfavorites": the window, shown modeless; one already open comes to the
// front as it is.
void showFavorites(frmMain& main, const QString& unused);

} // namespace lyravo

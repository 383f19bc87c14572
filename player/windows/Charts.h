#pragma once

#include "player/windows/companions.h"

#include <QString>
#include <QWidget>

#include <memory>

class QLabel;
class QTimer;

namespace lyravo {

class Browser;
class ClickableLabel;
class Forms;
class LoadingCover;
class frmMain;

// The charts window: the player server's charts page in a small frameless window beside the
// player, the chat window's twin without the share button. A search the page asks for goes
// to the player as a lyravo: link through the protocol handler; a web address goes to the
// user's browser.
class Charts final : public QWidget {
    Q_OBJECT
public:
    explicit Charts(Forms& forms);
    ~Charts() override;

    ClickableLabel* Image1;   // background
    QLabel* Label2;           // "Lyravo Charts"
    ClickableLabel* Picture3; // minimize
    ClickableLabel* Image2;   // close
    LoadingCover* Frame1;     // "Loading..." until the page has arrived
    QTimer* Timer1;           // polls the page from the window's load on

    Browser& WebBrowser1() { return *browser_; }

    // Navigates to the charts page, places the window beside the player and starts polling.
    void load();
    // One poll of the page's request fields.
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void navigateError();

    Forms& forms_;
    std::unique_ptr<Browser> browser_;
    CompanionPoll poll_;
    bool unloaded_ = false; // the window reacts to nothing any more
};

// Command "showcharts": the window, shown modeless; one already open comes to the front.
void showCharts(frmMain& main, const QString& unused);

} // namespace lyravo

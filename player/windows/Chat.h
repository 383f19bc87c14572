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

// The chat window: the web site's chat page in a small frameless window beside the player.
// The page asks, through its form "player", for a search in the player ("search") or for a
// web address in the user's browser ("url"); the share button posts what is playing.
class Chat final : public QWidget {
    Q_OBJECT
public:
    explicit Chat(Forms& forms);
    ~Chat() override;

    ClickableLabel* Image1;   // background
    QLabel* Label2;           // "Lyravo Chat"
    ClickableLabel* Picture3; // minimize
    ClickableLabel* Image2;   // close
    ClickableLabel* Picture1; // share
    LoadingCover* Frame1;     // "Loading..." until the page has arrived
    QTimer* Timer1;           // polls the page; stopped until the first page load

    Browser& WebBrowser1() { return *browser_; }

    // Navigates to the chat page and places the window beside the player.
    void load();
    // One poll of the page's request fields.
    void Timer1_Timer();
    // Posts the title of what is playing into the chat.
    void Picture1_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void documentComplete();
    void navigateError();
    void search(const QString& term);
    QString sharedText();

    Forms& forms_;
    std::unique_ptr<Browser> browser_;
    CompanionPoll poll_;
    bool unloaded_ = false; // the window reacts to nothing any more
};

// Command "chat": the window, shown modeless; one already open comes to the front.
void showChat(frmMain& main, const QString& unused);

} // namespace lyravo

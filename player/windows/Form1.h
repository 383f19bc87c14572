#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace lyravo {

class Browser;
class ClickableLabel;
class Forms;
class LoadingCover;
class frmMain;

// The about window: the player server's about page, asked for with the player's version. It
// loads its page as it is created, so "prepare" can have it ready before "about" shows it.
class Form1 final : public QWidget {
    Q_OBJECT
public:
    explicit Form1(Forms& forms);
    ~Form1() override;

    ClickableLabel* Image1; // background
    ClickableLabel* Image2; // close
    LoadingCover* Frame1;   // "Loading..." until the first load has ended

    Browser& WebBrowser1() { return *browser_; }

private:
    Forms& forms_;
    std::unique_ptr<Browser> browser_;
};

// Commands "prepare" (loaded, not shown) and "about" (shown modeless).
void prepareAbout(frmMain& main, const QString& unused);
void showAbout(frmMain& main, const QString& unused);

} // namespace lyravo

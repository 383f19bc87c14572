#pragma once

#include <QWidget>

#include <memory>

namespace lyravo {

class Browser;
class ClickableLabel;
class Forms;
class LoadingCover;

// The message centre: the player server's messages page, asked for with the player's
// version. The update check loads it and shows it when the server asks for it.
class Form3 final : public QWidget {
    Q_OBJECT
public:
    explicit Form3(Forms& forms);
    ~Form3() override;

    ClickableLabel* Image1; // background
    ClickableLabel* Image2; // close
    LoadingCover* Frame1;   // "Loading..." until the first document has arrived

    Browser& WebBrowser1() { return *browser_; }

private:
    Forms& forms_;
    std::unique_ptr<Browser> browser_;
};

} // namespace lyravo

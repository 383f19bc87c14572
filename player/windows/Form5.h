#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lyravo {

class ClickableLabel;
class Forms;
class frmMain;

// The login window: user name and password for the web player's account, handed to the
// player page, which signs in. The close button only hides it, so the typed values wait
// for the next "login".
class Form5 final : public QWidget {
    Q_OBJECT
public:
    explicit Form5(Forms& forms);

    ClickableLabel* Image1; // background
    ClickableLabel* Image2; // close
    QLabel* Label2;         // "Username:"
    QLabel* Label3;         // "Password:"
    QLineEdit* Text1;       // user name
    QLineEdit* Text3;       // password, shown as "*"
    QPushButton* Command1;  // "Go"
    ClickableLabel* Label1; // the registration link
    QLineEdit* Text2;       // hidden: the argument of "login"; nothing reads it

    // Hands the values to the page's loginPlayer and unloads the window; an empty user name
    // gets a message and nothing else.
    void Command1_Click();
    // Opens the web site's registration page in the user's browser.
    void Label1_Click();

private:
    Forms& forms_;
};

// Command "login": the argument into the hidden box, the window shown modeless.
void showLogin(frmMain& main, const QString& value);

} // namespace lyravo

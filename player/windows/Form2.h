#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace lyravo {

class Forms;
class frmMain;

// The AutoTweet window: edits the player's twitterusername, twitterpassword and autotweet.
// The switch changes autotweet at once; the boxes reach the player when the window unloads.
// The settings file gets the values at the player's next normal close.
class Form2 final : public QWidget {
    Q_OBJECT
public:
    explicit Form2(Forms& forms);

    QCheckBox* Check1;     // the switch
    QLabel* Label3;        // "Enable Lyravo AutoTweet"
    QLabel* Label1;        // "Twitter Username:"
    QLineEdit* Text1;      // user name
    QLabel* Label2;        // "Twitter Password:"
    QLineEdit* Text2;      // password, shown as "*"
    QPushButton* Command1; // "Apply"

    // The switch's click: on, or off with both boxes emptied.
    void Check1_Click();
    // A key released in either box turns the switch on.
    void Text_KeyUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The unload: the boxes and the switch into the player's values; an empty box means off.
    void closeEvent(QCloseEvent* event) override;

private:
    Forms& forms_;
    // The player whose values the window edits; it outlives the window's unload at shutdown.
    QPointer<frmMain> main_;
};

// Command "autotweet": the window, shown modeless; one already open comes to the front.
void showAutoTweet(frmMain& main, const QString& unused);

} // namespace lyravo

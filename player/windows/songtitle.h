#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace lyravo {

class Browser;
class Forms;
class frmMain;

// The longest encoded title handed to the player page; a longer one is not sent.
inline constexpr qsizetype kSongTitleLimit = 500;

// The song title in a radio station's status page: the body's text after its sixth comma
// (commas inside the title stay), URL-encoded. A body with fewer commas gives what follows its
// last comma; one without a comma stays whole.
QString songTitleFromStatus(const QString& body);

// The radio window: follows a station's status page, never shown. Every 15 s it takes the
// current title out of the page, hands it to the player page and loads the status page again.
class songtitle final : public QWidget {
    Q_OBJECT
public:
    explicit songtitle(Forms& forms);
    ~songtitle() override;

    QString station; // the status page's address, set before load()
    QString Text1;   // the current title, encoded
    QTimer* Timer1;  // the poll, every 15 s while loaded

    Browser& WebBrowser1() { return *browser_; }

    // Navigates to the station's status page and starts the poll.
    void load();
    // Takes the title out of the status page, when it has one.
    void extractTitle();
    // The title box's new text: sent to the player page unless it is too long.
    void Text1_Change(const QString& text);
    void Timer1_Timer();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Forms& forms_;
    std::unique_ptr<Browser> browser_;
    bool extracting_ = false; // an extraction waits for the page's body
    bool unloaded_ = false;
};

// Commands "beginradioupdate" (the station as the argument) and "stopradioupdate".
void beginRadioUpdate(frmMain& main, const QString& station);
void stopRadioUpdate(frmMain& main, const QString& unused);

} // namespace lyravo

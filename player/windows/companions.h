#pragma once

#include "player/bridge/pagepace.h"

#include <QFrame>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringView>

#include <chrono>
#include <functional>

class QLabel;
class QTimer;
class QWidget;

namespace lyravo {

class Browser;
class ClickableLabel;
class Forms;
class Page;
class Shell;
class frmMain;

// What the companion windows share: the frameless set-up, the built-in pictures, the
// loading cover, the place of the hosted browser, the place beside the player, and the
// request fields of the chat and charts pages.

// Frameless, with the program's icon and its caption, out of the taskbar like the other
// companions; the taskbar may minimise and restore it, Ctrl+N is discarded, and every
// sizing clips it to the rounded rectangle with the given inset.
void setUpFramelessCompanion(QWidget& window, const QString& caption, QSize clientSize,
                             int regionInset);

// A built-in picture of the companion windows, ":/companions/<name>.png", at the given size
// (scaled when drawn for another). A picture missing from the build shows as a plain dark
// area of that size.
QPixmap companionPicture(QStringView name, QSize size);
// A picture control showing the built-in picture, placed at `rect`. Given a button name, it
// is a button to assistive technology and the keyboard reaches it.
ClickableLabel* addCompanionPicture(QWidget& window, QStringView name, QRect rect,
                                    const QString& buttonName = {});
// A title text in silver on the window's background picture.
QLabel* addSilverText(QWidget& window, const QString& text, QRect rect);

// The black panel that hides a hosted browser until its page has arrived, with the white,
// centred "Loading..." text (Arial bold, `pointSize`) at `textRect` within the panel.
class LoadingCover final : public QFrame {
    Q_OBJECT
public:
    LoadingCover(QWidget& window, QRect rect, QRect textRect, int pointSize);
    QLabel* Label1; // "Loading..."
};

// Puts the browser's view into the window at `rect`; a browser without a view (a test's)
// is left as it is.
void placeBrowserView(Browser& browser, QWidget& window, QRect rect);

// The companions open at the player's position moved by (4000, 2500) twips.
void placeBesideMain(QWidget& window, Forms& forms);

// The fields of a companion page's form "player": the request word and its argument.
struct CompanionRequest {
    QString word;     // "detect"; compared exactly, case counts
    QString argument; // "transmit"
};
// Read only from a document below `base`, the window's own site (the document checks its
// origin again as it answers); any other page asks for nothing.
CompanionRequest readCompanionRequest(Browser& browser, const QString& base);
// Tells the page its request has been taken.
void clearCompanionRequest(Page& page);

// The poll of a companion page, one tick: the request is read only from a document below the
// base (readCompanionRequest), and "search" or "url" (compared exactly) is carried out with the
// timer stopped, then the request is cleared and the timer started again. Any other word is
// left for the page. Ticks come at the pace of PagePace: on the window's timer, and at once when
// the base's document says "look now" (the browser's watch of "detect").
class CompanionPoll {
public:
    // What the window does with a search term.
    using SearchAction = std::function<void(const QString& term)>;
    static constexpr std::chrono::milliseconds kSafetyReadInterval = PagePace::kSafetyReadInterval;

    CompanionPoll(QTimer& timer, Browser& browser, Shell& shell, SearchAction search);
    CompanionPoll(const CompanionPoll&) = delete;
    CompanionPoll& operator=(const CompanionPoll&) = delete;

    // The window's own site; its documents' "detect" is watched from the next document on.
    void setBase(const QString& base);
    void tick() { pace_.tick(); }
    // One tick at once, or one more after the tick that runs (a search included). A stopped
    // timer (no page yet, a closed window) takes no look.
    void lookNow() { pace_.lookNow(); }
    // The window has closed: no tick does anything any more, one under way included.
    void close() { pace_.close(); }

private:
    void tickOnce();

    QTimer& timer_;
    Browser& browser_;
    Shell& shell_;
    SearchAction search_;
    PagePace pace_; // its site is the one whose pages may ask for searches and addresses
};

// A message of a companion window: OK, no icon, the player's title.
void showCompanionMessage(Forms& forms, QWidget* owner, const QString& text);

} // namespace lyravo

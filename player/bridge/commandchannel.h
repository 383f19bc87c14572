#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "platform/page.h"
#include "player/bridge/pagepace.h"

#include <chrono>
#include <span>

namespace lyravo {

class frmMain;

// What a command needs from the page besides its word.
enum class CommandArgument {
    None,     // nothing
    Transmit, // the field "transmit" of the form "player", read once the word is recognised
};

// How the channel runs the handler.
enum class CommandFrame {
    // Stop the timer, do the work, empty "detect", start the timer again.
    Framed,
    // The handler owns the channel from here ("exit" closes the player).
    Unframed,
};

using CommandHandler = void (*)(frmMain& main, const QString& argument);

struct Command {
    QStringView word;
    CommandArgument argument;
    CommandFrame frame;
    CommandHandler run;
};

// Every command the page can give, in the order the words are compared.
std::span<const Command> commandTable();
// The first command whose word equals `word` without regard to case, the whole text
// compared with no trimming; nullptr when there is none.
const Command* findCommand(QStringView word);

// The page's way to ask the host for services: on each tick the page's fields are read and at
// most one request is carried out. Ticks come at the pace of PagePace, on the main window's
// Timer1 (500 ms, 3 s once the document's watch works) and at once when the page says "look
// now". Only a document of the player server is read: a foreign page that took over the main
// browser commands nothing, whether it says "look now" or not.
class CommandChannel {
public:
    static constexpr std::chrono::milliseconds kSafetyReadInterval = PagePace::kSafetyReadInterval;

    explicit CommandChannel(frmMain& main);
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // Asks the main browser to watch "detect" in the player server's documents; called once
    // the installation settings are known, before the first navigation.
    void watchPage();
    void tick() { pace_.tick(); }
    // The page may have written its command: one tick at once, or, while a tick runs (a
    // handler's dialog included), one more tick after it.
    void lookNow() { pace_.lookNow(); }

private:
    void tickOnce();
    bool handlePhrase(const QString& tags);
    void run(const Command& command);
    // Reads fields of the page only while it shows a document of the player server.
    QStringList readOwnFields(const QList<FieldName>& fields);
    // Starts the timer again after a handler, unless the player closes or a navigation
    // began meanwhile: the new document's completion starts it when it is the player's.
    void restartAfter(quint64 navigationsBefore);

    frmMain& main_;
    PagePace pace_;
};

} // namespace lyravo

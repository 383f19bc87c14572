#pragma once

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringView>

#include "platform/page.h"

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
// most one request is carried out. A tick runs at once when the page says "look now" (the
// browser's watch of "detect"), and on the main window's Timer1. Only a document of the player
// server is read: a foreign page that took over the main browser commands nothing, whether it
// says "look now" or not.
//
// Timer1 reads every 500 ms until the shown document has said "look now" once, and from then on
// every kSafetyReadInterval: the timer, once the page's only way to reach the host, is now the
// fallback for a page that writes its field in a way the watch cannot see.
class CommandChannel {
public:
    static constexpr std::chrono::milliseconds kSafetyReadInterval{3000};

    explicit CommandChannel(frmMain& main);
    ~CommandChannel();
    CommandChannel(const CommandChannel&) = delete;
    CommandChannel& operator=(const CommandChannel&) = delete;

    // Asks the main browser to watch "detect" in the player server's documents; called once
    // the installation settings are known, before the first navigation.
    void watchPage();
    void tick();
    // The page may have written its command: one tick at once, or, while a tick runs (a
    // handler's dialog included), one more tick after it.
    void lookNow();

private:
    void tickOnce();
    void readSlowly();
    // A new document reads at the fast pace again until it says "look now" itself.
    void readFast();
    bool handlePhrase(const QString& tags);
    void run(const Command& command);
    // Reads fields of the page only while it shows a document of the player server.
    QStringList readOwnFields(const QList<FieldName>& fields);
    // Starts the timer again after a handler, unless the player closes or a navigation
    // began meanwhile: the new document's completion starts it when it is the player's.
    void restartAfter(quint64 navigationsBefore);

    frmMain& main_;
    // Field reads wait in a local event loop, where the next tick may already arrive.
    bool ticking_ = false;
    // A "look now" arrived while a tick ran.
    bool lookAgain_ = false;
    std::chrono::milliseconds fastInterval_{0}; // Timer1's own pace, kept while it reads slowly
    QList<QMetaObject::Connection> connections_;
};

} // namespace lyravo

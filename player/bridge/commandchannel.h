#pragma once

#include <QString>
#include <QStringView>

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

// The page's way to ask the host for services: on each tick of the main window's Timer1
// the page's fields are read and at most one request is carried out.
class CommandChannel {
public:
    explicit CommandChannel(frmMain& main);

    void tick();

private:
    bool handlePhrase(const QString& tags);
    void run(const Command& command);

    frmMain& main_;
    // Field reads wait in a local event loop, where the next tick may already arrive.
    bool ticking_ = false;
};

} // namespace lyravo

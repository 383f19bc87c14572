#pragma once

#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

namespace lyravo {

class Mailbox;
class Processes;

// How the protocol handler hands a lyravo: link to a player: to the first running player whose
// page has loaded, as "misc:" and the link; with no player running it starts one and waits
// until that player's page has loaded, so the link is not lost to the start.
class LinkHandOff {
public:
    struct Options {
        // Starts a player; its process id, or none when it could not be started.
        std::function<std::optional<qint64>()> startPlayer;
        // Whether the process still runs.
        std::function<bool(qint64 processId)> isRunning;
        // How long a player may take from its start until its page has loaded.
        std::chrono::milliseconds startTimeout{90000};
        // How often the running players are looked at while waiting.
        std::chrono::milliseconds pollInterval{20};
    };

    LinkHandOff(Mailbox& mailbox, Options options);

    // Delivers the link; the empty text when a player has carried it out, else why not.
    QString deliver(const QString& link);

private:
    Mailbox& mailbox_;
    Options options_;
};

// The player's program file beside this program.
QString playerProgram();
// The hand-off's player: the one beside this program, started detached in its folder and
// watched through `processes`, which outlives the options.
LinkHandOff::Options playerBesideThisProgram(Processes& processes);

} // namespace lyravo

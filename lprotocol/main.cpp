// lprotocol: the desktop's handler of lyravo: links. It hands the link to the running player,
// starting one when none runs, and exits with 0 once the player has carried it out.

#include "lprotocol/linkhandoff.h"
#include "platform/localmailbox.h"
#include "platform/procprocesses.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // A link arrives as one argument from the desktop; a shell-style start may split it at
    // its blanks, so the arguments are joined again.
    const QString link = QCoreApplication::arguments().mid(1).join(u' ');
    if (link.isEmpty()) {
        std::fputs("Usage: lprotocol LINK\n"
                   "Hands a lyravo: link to the running Lyravo player, starting one when none "
                   "runs.\n",
                   stderr);
        return 2;
    }
    lyravo::LocalMailbox mailbox;
    lyravo::ProcProcesses processes;
    lyravo::LinkHandOff handOff(mailbox, lyravo::playerBesideThisProgram(processes));
    const QString failure = handOff.deliver(link);
    if (failure.isEmpty())
        return 0;
    std::fprintf(stderr, "lprotocol: the link was not delivered: %s\n", qPrintable(failure));
    return 1;
}

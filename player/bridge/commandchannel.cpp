#include "player/bridge/commandchannel.h"

#include "common/programnames.h"
#include "platform/dialogs.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/pagefields.h"
#include "player/forms.h"
#include "player/startup/frmMain.h"
#include "player/windows/Console.h"

#include <QScopedValueRollback>
#include <QTimer>

namespace lyravo {
namespace {

using namespace pagefields;

constexpr QStringView kConsolePhrase = u"showConsole()";
constexpr QStringView kPraisePhrase = u"Lyravo Rules!";

} // namespace

const Command* findCommand(QStringView word) {
    for (const Command& command : commandTable()) {
        if (word.compare(command.word, Qt::CaseInsensitive) == 0)
            return &command;
    }
    return nullptr;
}

CommandChannel::CommandChannel(frmMain& main)
    : main_(main) {}

void CommandChannel::tick() {
    if (ticking_)
        return;
    const QScopedValueRollback guard(ticking_, true);
    // Both fields in one round trip to the page: the phrase is looked at first.
    const QStringList values =
        main_.page().readFields({{kPhraseForm, kPhrase}, {kPlayerForm, kCommand}});
    // The timer stops while a read waits when the page is being left or the player closes.
    if (!main_.Timer1->isActive())
        return;
    if (handlePhrase(values.at(0)))
        return;
    const QString& word = values.at(1);
    if (word.isEmpty())
        return;
    if (const Command* command = findCommand(word))
        run(*command);
}

// A phrase takes the whole tick.
bool CommandChannel::handlePhrase(const QString& tags) {
    const bool console = tags.compare(kConsolePhrase, Qt::CaseInsensitive) == 0;
    const bool praise = tags.compare(kPraisePhrase, Qt::CaseInsensitive) == 0;
    if (!(console || praise))
        return false;
    main_.Timer1->stop();
    if (console)
        main_.forms().console().show();
    else
        main_.platform().dialogs.messageBox(&main_, QStringLiteral("Why, thank you!"),
                                            MessageButtons::Ok, MessageIcon::None,
                                            programs::kPlayerTitle.toString());
    main_.page().writeField(kPhraseForm, kPhrase, QString());
    main_.Timer1->start();
    return true;
}

// The handler frame: with the timer stopped, no tick runs while the handler waits in a
// dialog; "detect" is emptied to tell the page that its command has been taken.
void CommandChannel::run(const Command& command) {
    main_.Timer1->stop();
    const QString argument = command.argument == CommandArgument::Transmit
                                 ? main_.page().readField(kPlayerForm, kArgument)
                                 : QString();
    command.run(main_, argument);
    if (command.frame == CommandFrame::Unframed)
        return;
    main_.page().writeField(kPlayerForm, kCommand, QString());
    if (!main_.isUnloaded())
        main_.Timer1->start();
}

} // namespace lyravo

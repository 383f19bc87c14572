#include "player/bridge/commandchannel.h"

#include "common/programnames.h"
#include "common/urlcode.h"
#include "platform/browser.h"
#include "platform/dialogs.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/documentguard.h"
#include "player/bridge/pagefields.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Console.h"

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
    : main_(main)
    , pace_(*main.Timer1, main.WebBrowser1(), main, [this] { tickOnce(); }) {}

void CommandChannel::watchPage() {
    // The phrase field too: a phrase read only by the slow safety read would wait seconds.
    pace_.watch({{kPhraseForm, kPhrase}, {kPlayerForm, kCommand}},
                main_.installSettings().playerServer);
}

void CommandChannel::tickOnce() {
    // Both fields in one round trip to the page: the phrase is looked at first.
    const QStringList values = readOwnFields({{kPhraseForm, kPhrase}, {kPlayerForm, kCommand}});
    // The timer stops while a read waits when the page is being left or the player closes.
    if (!main_.Timer1->isActive() || values.isEmpty())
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
    const quint64 navigations = main_.navigationCount();
    Console* consoleWindow = console ? main_.forms().open<Console>() : nullptr;
    if (consoleWindow)
        consoleWindow->show();
    else
        main_.platform().dialogs.messageBox(&main_, QStringLiteral("Why, thank you!"),
                                            MessageButtons::Ok, MessageIcon::None,
                                            programs::kPlayerTitle.toString());
    main_.page().writeField(kPhraseForm, kPhrase, QString());
    restartAfter(navigations);
    return true;
}

// The handler frame: with the timer stopped, no tick runs while the handler waits in a
// dialog; "detect" is emptied to tell the page that its command has been taken.
void CommandChannel::run(const Command& command) {
    qCDebug(lcBridge) << "command taken:" << command.word;
    main_.Timer1->stop();
    const quint64 navigations = main_.navigationCount();
    const QString argument = command.argument == CommandArgument::Transmit
                                 ? readOwnFields({{kPlayerForm, kArgument}}).value(0)
                                 : QString();
    command.run(main_, argument);
    if (command.frame == CommandFrame::Unframed)
        return;
    main_.page().writeField(kPlayerForm, kCommand, QString());
    restartAfter(navigations);
}

// Empty when the shown document is not the player server's; the document checks its origin
// again as it answers.
QStringList CommandChannel::readOwnFields(const QList<FieldName>& fields) {
    const QString& server = main_.installSettings().playerServer;
    if (!showsDocumentBelow(main_.WebBrowser1(), server)) {
        qCDebug(lcBridge) << "not polled, not the player server's:"
                          << main_.WebBrowser1().locationUrl();
        return {};
    }
    const PageOrigin origin(main_.page(), urlOrigin(server));
    return main_.page().readFields(fields);
}

void CommandChannel::restartAfter(quint64 navigationsBefore) {
    if (!main_.isUnloaded() && main_.navigationCount() == navigationsBefore) {
        main_.Timer1->start();
        return;
    }
    qCDebug(lcBridge) << "channel left closed: the player closed or a navigation began";
}

} // namespace lyravo

// The player's questions to its server about newer versions.

#include "player/update/updatecheck.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/dialogs.h"
#include "platform/http.h"
#include "platform/platform.h"
#include "platform/shell.h"
#include "player/forms.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"
#include "player/windows/Form3.h"

namespace lyravo {
namespace {

// The body of a 200 answer; nothing for any other answer or none at all.
std::optional<QByteArray> okBody(Http& http, const QString& url) {
    const std::optional<HttpResponse> answer = http.get(url);
    // A 200 answer with an empty body still counts as a value, so callers that test only for
    // presence accept it.
    if (!answer || answer->status != 200) {
        qCInfo(lcUpdateCheck) << url << "answered" << (answer ? answer->status : 0);
        return std::nullopt;
    }
    return answer->body;
}

QString serverUrl(const frmMain& main, QStringView path) {
    return main.installSettings().playerServer + path;
}

bool offersNewer(const frmMain& main, const std::optional<QByteArray>& body) {
    // Without a body the comparison is skipped, so a failed request offers no update.
    return body && isNewerVersion(QString::fromUtf8(*body), main.Version);
}

// Asks the user; true when the update was started (and the player has ended).
bool askAndUpdate(frmMain& main) {
    const MessageAnswer answer =
        main.platform().dialogs.messageBox(&main, kUpdateQuestion.toString(), MessageButtons::YesNo,
                                           MessageIcon::None, programs::kPlayerTitle.toString());
    if (answer != MessageAnswer::Yes)
        return false;
    startUpdate(main);
    return true;
}

} // namespace

UpdateCheckResult runAutomaticUpdateCheck(frmMain& main) {
    UpdateCheckResult result;
    Http& http = main.platform().http;
    // Only the presence of an answer counts here; its text is not read. Form3 is opened but not
    // shown at this point, and the flag in the result carries the news to the caller.
    if (okBody(http, serverUrl(main, kMessageCentreFlagPath))) {
        result.showMessageCentre = true;
        main.forms().open<Form3>();
    }
    // The forced version is looked at before the offered one, because it starts the updater
    // without asking. The return keeps the later requests from running once the player has been
    // told to end.
    if (offersNewer(main, okBody(http, serverUrl(main, kForcedVersionPath)))) {
        startUpdate(main);
        result.playerEnded = true;
        return result;
    }
    // The order of the operands matters: the user is asked only when the offered version is newer,
    // and a refusal falls through to the last request.
    if (offersNewer(main, okBody(http, serverUrl(main, kOfferedVersionPath))) &&
        askAndUpdate(main)) {
        result.playerEnded = true;
        return result;
    }
    Form3* messageCentre =
        okBody(http, serverUrl(main, kMessageCentreNowPath)) ? main.forms().open<Form3>() : nullptr;
    if (messageCentre)
        messageCentre->show();
    return result;
}

void upgrade(frmMain& main, const QString&) {
    // The body is kept so that two cases stay apart: a failed request ends silently, while a
    // version that is not newer brings the notice.
    const std::optional<QByteArray> body =
        okBody(main.platform().http, serverUrl(main, kOfferedVersionPath));
    if (!body)
        return;
    if (offersNewer(main, body)) {
        // The result is not needed, as this command ends after the question either way; a "No"
        // must not lead on to the latest-version notice.
        askAndUpdate(main);
        return;
    }
    main.platform().dialogs.messageBox(&main, kLatestVersionNotice.toString(), MessageButtons::Ok,
                                       MessageIcon::None, programs::kPlayerTitle.toString());
}

void startUpdate(frmMain& main) {
    main.saveUserData();
    // The updater has to be started before endProcess, which ends the program that would start it.
    main.platform().shell.startProgram(inProgramFolder(programs::kUpdater),
                                       {serverUrl(main, kUpdateArchivePath)}, QString());
    main.forms().endProcess(0);
}

} // namespace lyravo

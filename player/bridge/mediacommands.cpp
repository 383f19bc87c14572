// The commands that hand local media to the page: the dialogs, and the page calls and
// fields they lead to.

#include "player/bridge/localmedia.h"

#include "common/programnames.h"
#include "common/scriptquote.h"
#include "platform/page.h"
#include "platform/platform.h"
#include "player/bridge/pagefields.h"
#include "player/mainwindow/frmMain.h"

namespace lyravo {
namespace {

using namespace pagefields;

const QString kLargeFolderQuestion =
    QStringLiteral("This folder contains a large amount of files. Continue?");

void pickMedia(frmMain& main, MediaPick mode) {
    const QStringList paths = main.platform().dialogs.openFiles(&main, mediaFileDialog());
    main.mediaGrants.grantFiles(paths);
    // Each call stands alone: one the page rejects does not keep the next file out.
    for (const QString& script : mediaPickScripts(mode, paths))
        main.page().runScript(script);
}

} // namespace

void addFile(frmMain& main, const QString&) {
    pickMedia(main, MediaPick::Add);
}

void openFile(frmMain& main, const QString&) {
    pickMedia(main, MediaPick::Open);
}

void openFolder(frmMain& main, const QString&) {
    Dialogs& dialogs = main.platform().dialogs;
    const QString folder = dialogs.pickFolder(&main, QStringLiteral("Open folder..."));
    if (folder.isEmpty())
        return;
    main.importdir = folder + u'/';
    const std::optional<FolderLists> lists = scanFolder(main.importdir, [&dialogs, &main] {
        return dialogs.messageBox(&main, kLargeFolderQuestion, MessageButtons::YesNo,
                                  MessageIcon::None,
                                  programs::kPlayerTitle.toString()) == MessageAnswer::Yes;
    });
    if (!lists)
        return;
    main.mediaGrants.grantFileUrlsIn(lists->urls);
    Page& page = main.page();
    page.writeField(kPlayerForm, kArgument, lists->urls);
    page.writeField(kPlayerForm, kArgument2, lists->names);
    page.runScript(scriptCall(u"makeRequestFolder"));
}

} // namespace lyravo

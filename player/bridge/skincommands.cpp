/*
 * Switches the player to another skin, from a folder the user picks or from the address of a skin
 * archive. Both ways end in useSkin once their checks pass; an archive whose skin is not installed
 * goes to the main window's import instead, after the user agrees.
 */
#include "player/bridge/skincommands.h"

#include "common/files.h"
#include "common/programfolder.h"
#include "platform/dialogs.h"
#include "platform/platform.h"
#include "player/chrome/skinfolder.h"
#include "player/mainwindow/frmMain.h"

namespace lyravo {
namespace {

// Any folder called "skins" counts, on any disk: the page is handed the folder itself.
bool isBelowSkinsFolder(const QString& path) {
    // The added slash lets a folder named "skins" itself pass, and the leading one keeps
    // "/a/myskins/x" out; "/a/Skins/x" passes.
    return QString(path + u'/').contains(u"/skins/", Qt::CaseInsensitive);
}

void useSkin(frmMain& main, const QString& skinPath, const QString& name) {
    main.playerskin = name;
    main.reloadWithSkin(skinPath);
}

} // namespace

void openSkin(frmMain& main, const QString&) {
    Dialogs& dialogs = main.platform().dialogs;
    QString path = dialogs.pickFolder(&main, QStringLiteral("Select a Skin Directory..."));
    if (const qsizetype end = path.indexOf(QChar(u'\0')); end >= 0)
        path.truncate(end);
    if (path.isEmpty())
        return;
    if (!isBelowSkinsFolder(path)) {
        dialogs.messageBox(
            &main, u"Folder must be in Lyravo skins directory. (" + programFolder() + u"/skins/)",
            MessageButtons::Ok, MessageIcon::None, QStringLiteral("Lyravo Player"));
        return;
    }
    if (!FileExists(path + u'/' + QString::fromUtf16(kSkinMarkerFile))) {
        dialogs.messageBox(&main, QStringLiteral("Invalid skin."), MessageButtons::Ok,
                           MessageIcon::None, QString());
        return;
    }
    useSkin(main, path, path.mid(path.lastIndexOf(u'/') + 1));
}

QString skinNameFromArchiveUrl(const QString& archiveUrl) {
    // The ending goes first, then the folders: "a/blue.v2.zip" gives "a/blue.v2" and then
    // "blue.v2". Without a dot the name is empty.
    const qsizetype stop = archiveUrl.lastIndexOf(u'.');
    if (stop < 0)
        return {};
    const QString beforeStop = archiveUrl.left(stop);
    return beforeStop.mid(beforeStop.lastIndexOf(u'/') + 1);
}

// A name that is no plain folder name is never looked up: it counts as not installed.
void setSkin(frmMain& main, const QString& archiveUrl) {
    const QString name = skinNameFromArchiveUrl(archiveUrl);
    if (isUsableSkin(programFolder(), name)) {
        useSkin(main, skinFolder(programFolder(), name), name);
        return;
    }
    Dialogs& dialogs = main.platform().dialogs;
    // Any answer but Yes ends the command with the current skin kept.
    if (dialogs.messageBox(
            &main, QStringLiteral("Would you like to download and install this skin?"),
            MessageButtons::YesNo, MessageIcon::None, QString()) != MessageAnswer::Yes)
        return;
    dialogs.messageBox(
        &main, QStringLiteral("To begin, press OK. When complete, Lyravo Player will reload."),
        MessageButtons::Ok, MessageIcon::None, QString());
    // The message before this offers only OK and its answer is not read, so the import starts in
    // any case; it takes the full address, not the name.
    main.ImportSkin(archiveUrl);
}

} // namespace lyravo

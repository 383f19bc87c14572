#include "player/chrome/skininstall.h"

#include "common/files.h"
#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/archive.h"
#include "platform/dialogs.h"
#include "platform/downloads.h"
#include "platform/platform.h"
#include "player/bridge/skincommands.h"
#include "player/chrome/skinfolder.h"
#include "player/logging.h"
#include "player/mainwindow/frmMain.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace lyravo {
namespace {

// A skin is a few pictures and texts. 256 MiB unpacked and ten thousand entries leave room
// for large pictures and the page's own files, while an archive that unpacks to gigabytes
// (a zip bomb) or to millions of empty files cannot fill the disk.
constexpr qint64 kLargestUnpackedSkin = 256 * kMebibyte;
constexpr qint64 kMostSkinEntries = 10'000;

// A skin archive writes into its own skin folder only: an entry anywhere else (another skin's
// "language.ini", which runs as page script) refuses the whole archive.
ArchiveLimits skinArchiveLimits(const QString& skinName) {
    return {.onlyFolder = skinName,
            .largestUnpacked = kLargestUnpackedSkin,
            .mostEntries = kMostSkinEntries};
}

void reportFailedInstall(Dialogs& dialogs, QWidget* owner) {
    dialogs.messageBox(owner, QString::fromUtf16(kInstallFailedMessage), MessageButtons::Ok,
                       MessageIcon::Critical, QString::fromUtf16(kInstallFailedTitle));
}

// The download is gone once it is removed, or when it was never there (a failed download
// has no path).
bool removeDownload(const QString& path) {
    return path.isEmpty() || QFile::remove(path) || !QFileInfo::exists(path);
}

// Before anything is extracted: the download goes, and the user is told.
void abandonInstall(Dialogs& dialogs, QWidget* owner, const QString& download) {
    removeDownload(download);
    reportFailedInstall(dialogs, owner);
}

} // namespace

std::optional<QString> skinNameOfDownload(const QString& path) {
    const QString file = FileName(path);
    const qsizetype dot = file.lastIndexOf(u'.');
    if (dot < 0)
        return std::nullopt;
    static const QRegularExpression counter(QStringLiteral("\\[[0-9]+\\]$"));
    QString name = file.left(dot);
    name.remove(counter);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(u'\0')))
        return std::nullopt;
    return name;
}

// A failing step takes the failure path, which changes neither the skin setting nor the
// page; files already extracted stay. An extraction error (an archive refused for its
// entries or its size included, which writes nothing) is only reported: the validity test
// then decides, normally for "default".
void installSkin(frmMain& main, const QString& url) {
    Platform& platform = main.platform();
    const QString download = main.DownloadFile(url);
    const std::optional<QString> name = skinNameOfDownload(download);
    if (!name) {
        qCWarning(lcChrome) << "skin download failed:" << url.left(200);
        abandonInstall(platform.dialogs, &main, download);
        return;
    }
    // The user was asked about the skin the address names, which is not installed. An
    // address whose file name decodes to another name ("def%61ult.zip") must not write
    // into a skin that is.
    if (*name != skinNameFromArchiveUrl(url) && isUsableSkin(programFolder(), *name)) {
        qCWarning(lcChrome) << "skin archive refused, it would replace the installed skin" << *name;
        abandonInstall(platform.dialogs, &main, download);
        return;
    }
    const QString message =
        platform.archive.extractZip(download, inProgramFolder(u"skins"), skinArchiveLimits(*name));
    if (!message.isEmpty()) {
        qCWarning(lcChrome) << "skin archive refused:" << url.left(200) << message;
        platform.dialogs.messageBox(&main, message, MessageButtons::Ok, MessageIcon::None,
                                    programs::kPlayerTitle.toString());
    }
    if (!removeDownload(download)) {
        reportFailedInstall(platform.dialogs, &main);
        return;
    }
    main.playerskin =
        isUsableSkin(programFolder(), *name) ? *name : QString::fromUtf16(kDefaultSkin);
    main.reloadWithSkin(skinFolder(programFolder(), main.playerskin));
}

} // namespace lyravo

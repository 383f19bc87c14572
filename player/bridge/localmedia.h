#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>

namespace lyravo {

class frmMain;

// The page cannot see the user's disk: the host lets the user pick media files or a folder
// and hands the page a title and an encoded file URL for each.

// "addfile" adds every picked file to the playlist; "openfile" opens a single pick and adds
// several.
enum class MediaPick { Add, Open };

// The open-file dialog of both commands: "Open File", the media patterns, multiple selection.
FileDialogSettings mediaFileDialog();

// True when the name ends with one of the media extensions (".mp3", ".Mp3", ...).
bool isMediaFile(QStringView name);

// "file://" + the absolute path, passed whole through URLEncode, so no separator stays raw.
// Separators are already "/"; a backslash is part of a name and stays "%5C".
QString fileUrl(QStringView path);

// The page calls for the picked files (full paths, in the dialog's order): the titles lose
// their apostrophes (and, when opening, the extension); one file and several are named
// differently, as the page expects.
QStringList mediaPickScripts(MediaPick mode, const QStringList& paths);

// What a folder import hands the page: "transmit" holds "::LVFolder::" and the encoded
// file URL for each media file, "transmit2" the marker and the encoded name, in listing
// order. The marker never occurs inside an encoded entry.
struct FolderLists {
    QString urls;  // "transmit"
    QString names; // "transmit2"
};

inline constexpr int kLargeFolderFiles = 75;

// Scans the folder `importdir` (ending with "/"): its files in name order, without hidden
// files, sub-folders or anything below them. When the 75th listed file is a media file,
// `continueLargeFolder` is asked once; false discards the whole scan. A folder that is
// missing or cannot be read scans as empty.
std::optional<FolderLists> scanFolder(const QString& importdir,
                                      const std::function<bool()>& continueLargeFolder);
// The scan's work once the folder is listed: `files` are the names in listing order.
std::optional<FolderLists> folderLists(const QString& importdir, const QStringList& files,
                                       const std::function<bool()>& continueLargeFolder);

// Commands "addfile", "openfile" and "openfolder".
void addFile(frmMain& main, const QString& unused);
void openFile(frmMain& main, const QString& unused);
void openFolder(frmMain& main, const QString& unused);

} // namespace lyravo

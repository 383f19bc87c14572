#include "player/bridge/localmedia.h"

#include "common/files.h"
#include "common/scriptquote.h"
#include "common/urlcode.h"

#include <algorithm>
#include <array>

namespace lyravo {
namespace {

// The patterns as the dialog has always listed them, repeats included.
constexpr QStringView kMediaFilter =
    u"Media Files (*.wav *.wma *.mp3 *.flv *.mov *.midi *.mpeg *.mpg *.mp4 *.mpa *.mpe *.vob "
    u"*.asx *.wax *.wvx *.wmx *.asf *.divx *.xvid *.m2p *.vob *.evo *.ts *.mts *.mp2 *.m4v "
    u"*.mp4v *.mpv4 *.hdmov *.qt *.3gp *.rm *.ogg *.aac *.ra *.wm *.wma *.wmv *.avi);;"
    u"All Files (*)";

// The 37 extensions of the filter, without their dot, sorted for the look-up.
constexpr std::array<std::u16string_view, 37> kMediaExtensions{
    u"3gp", u"aac",  u"asf", u"asx", u"avi", u"divx", u"evo",  u"flv", u"hdmov", u"m2p",
    u"m4v", u"midi", u"mov", u"mp2", u"mp3", u"mp4",  u"mp4v", u"mpa", u"mpe",   u"mpeg",
    u"mpg", u"mpv4", u"mts", u"ogg", u"qt",  u"ra",   u"rm",   u"ts",  u"vob",   u"wav",
    u"wax", u"wm",   u"wma", u"wmv", u"wmx", u"wvx",  u"xvid"};
static_assert(std::ranges::is_sorted(kMediaExtensions));
constexpr qsizetype kLongestExtension = 5;

// Written in front of every entry of both folder lists; the page splits at it.
constexpr QStringView kFolderMarker = u"::LVFolder::";

QString mediaTitle(QStringView name, MediaPick mode) {
    QString title = name.toString();
    title.remove(u'\'');
    if (mode == MediaPick::Open) {
        if (const qsizetype dot = title.lastIndexOf(u'.'); dot >= 0)
            title.truncate(dot);
    }
    return title;
}

// The folder part of a picked path: what precedes the last "/", or "/" itself for a file of
// the root folder, which therefore gets a doubled slash once the name is joined to it.
QStringView folderOf(QStringView path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return {};
    return path.left(slash == 0 ? 1 : slash);
}

} // namespace

FileDialogSettings mediaFileDialog() {
    return {QStringLiteral("Open File"), kMediaFilter.toString(), QString(), true};
}

bool isMediaFile(QStringView name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || name.size() - dot - 1 > kLongestExtension)
        return false;
    std::array<char16_t, kLongestExtension> lower{};
    const QStringView suffix = name.mid(dot + 1);
    for (qsizetype i = 0; i < suffix.size(); ++i) {
        const char16_t c = suffix[i].unicode();
        lower[i] = (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
    }
    return std::ranges::binary_search(
        kMediaExtensions, std::u16string_view(lower.data(), std::size_t(suffix.size())));
}

QString fileUrl(QStringView path) {
    return URLEncode(QString(u"file://" + path));
}

QStringList mediaPickScripts(MediaPick mode, const QStringList& paths) {
    QStringList scripts;
    if (paths.size() == 1) {
        const QString& path = paths.constFirst();
        const QString title = mediaTitle(FileName(path), mode);
        const QStringView function =
            mode == MediaPick::Add ? u"addPlaylistFile" : u"openPlaylistFile";
        scripts.append(scriptCall(function, {title, fileUrl(path)}));
        return scripts;
    }
    for (const QString& path : paths) {
        const QString name = FileName(path);
        const QString url = fileUrl(QString(folderOf(path) + u'/' + name));
        scripts.append(scriptCall(u"addPlaylistFile", {mediaTitle(name, mode), url}));
    }
    return scripts;
}

std::optional<FolderLists> scanFolder(const QString& importdir,
                                      const std::function<bool()>& continueLargeFolder) {
    // The listing is taken whole and then only read: a folder that changes or vanishes
    // meanwhile cannot stall or derail the scan.
    return folderLists(importdir, listFolderFiles(importdir), continueLargeFolder);
}

std::optional<FolderLists> folderLists(const QString& importdir, const QStringList& files,
                                       const std::function<bool()>& continueLargeFolder) {
    // Each entry is encoded on its own: a name holding the marker keeps it encoded.
    QStringList encodedNames;
    qsizetype namesSize = 0;
    int listed = 0;
    for (const QString& name : files) {
        ++listed;
        if (!isMediaFile(name))
            continue;
        encodedNames.append(URLEncode(name));
        namesSize += kFolderMarker.size() + encodedNames.constLast().size();
        if (listed == kLargeFolderFiles && !continueLargeFolder())
            return std::nullopt;
    }
    // URLEncode works byte by byte, so the common start is encoded once. The lists of a
    // large folder run to megabytes: each is allocated once, at its final size.
    const QString urlStart = fileUrl(importdir);
    FolderLists lists;
    lists.urls.reserve(namesSize + encodedNames.size() * urlStart.size());
    lists.names.reserve(namesSize);
    for (const QString& encodedName : std::as_const(encodedNames)) {
        lists.urls += kFolderMarker + urlStart + encodedName;
        lists.names += kFolderMarker + encodedName;
    }
    return lists;
}

} // namespace lyravo

// The folder lists handed to the page: file names from the disk, encoded and joined with
// the marker at which the page splits them, and the page calls for picked files.

#include "common/urlcode.h"
#include "player/bridge/localmedia.h"
#include "tests/fuzz/fuzzsupport.h"

#include <algorithm>

namespace {

using namespace lyravo;

constexpr QStringView kMarker = u"::LVFolder::";

bool hasCharBelow0x10(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x10; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const bool continueLarge = data[0] & 1;
    const MediaPick mode = (data[0] & 2) ? MediaPick::Open : MediaPick::Add;
    // Names cannot hold a NUL; the first part is the folder.
    QStringList parts =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1))
            .split(QChar(u'\0'));
    const QString importdir = u'/' + parts.takeFirst() + u'/';
    QStringList media;
    for (const QString& name : std::as_const(parts)) {
        if (isMediaFile(name))
            media.append(name);
    }

    const std::optional<FolderLists> lists =
        folderLists(importdir, parts, [continueLarge] { return continueLarge; });
    const bool asked =
        parts.size() >= kLargeFolderFiles && isMediaFile(parts[kLargeFolderFiles - 1]);
    FUZZ_CHECK(lists.has_value() == (!asked || continueLarge));
    if (lists) {
        // The page splits each list at the marker: one entry per media file, in order.
        const QStringList names = lists->names.split(kMarker.toString());
        const QStringList urls = lists->urls.split(kMarker.toString());
        FUZZ_CHECK(names.size() == media.size() + 1 && names.constFirst().isEmpty());
        FUZZ_CHECK(urls.size() == media.size() + 1 && urls.constFirst().isEmpty());
        const QString urlStart = fileUrl(importdir);
        for (qsizetype i = 0; i < media.size(); ++i) {
            FUZZ_CHECK(names[i + 1] == URLEncode(media[i]));
            FUZZ_CHECK(urls[i + 1] == urlStart + names[i + 1]);
            if (!hasCharBelow0x10(media[i]))
                FUZZ_CHECK(URLDecode(names[i + 1]) == media[i]);
        }
    }

    // The same names as picked paths.
    QStringList paths;
    for (const QString& name : std::as_const(parts))
        paths.append(importdir + name);
    FUZZ_CHECK(mediaPickScripts(mode, paths).size() == paths.size());
    return 0;
}

// A playlist file: read as the page gets it, saved again and read back.
// readPlaylistFile() is readTextFile(), writePlaylistFile() writeTextFile() of the text and
// CR LF; the store and the saved playlists both go through them.

#include "common/files.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lyravo;
    const QString path = fuzz::scratchFolder() + QStringLiteral("/playlist.lyv");
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();

    const std::optional<QString> text = readTextFile(path);
    FUZZ_CHECK(text.has_value());
    const QString saved = *text + u"\r\n";
    FUZZ_CHECK(writeTextFile(path, saved));
    if (!fuzz::startsWithByteOrderMark(saved))
        FUZZ_CHECK(readTextFile(path) == saved);
    return 0;
}

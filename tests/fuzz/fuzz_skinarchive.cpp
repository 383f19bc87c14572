// A skin archive: the whole-archive check made before anything is extracted, with the rules
// of a skin (one folder, a size and entry limit small enough to be reached).

#include "platform/libarchivezip.h"
#include "tests/fuzz/fuzzsupport.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lyravo;
    const QString path = fuzz::scratchFolder() + QStringLiteral("/skin.zip");
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();
    checkZipArchive(
        path,
        {.onlyFolder = QStringLiteral("skin"), .largestUnpacked = 1024 * 1024, .mostEntries = 64});
    return 0;
}

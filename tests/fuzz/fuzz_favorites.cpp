// A favourites file: its entries as the lists read them, and an entry added to the file.

#include "player/windows/favorites.h"
#include "tests/fuzz/fuzzsupport.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lyravo;
    FuzzedDataProvider input(data, size);
    QString entry = QString::fromStdString(input.ConsumeRandomLengthString(64));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray content(rest.data(), qsizetype(rest.size()));

    const QStringList entries = parseFavorites(content);
    for (const QString& parsed : entries)
        FUZZ_CHECK(!parsed.contains(u'\r') && !parsed.contains(u'\n'));

    const QString path = fuzz::scratchFolder() + QStringLiteral("/favorites.lyv");
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(content) == content.size());
    file.close();

    // Adding keeps every entry and puts the new one, on one line, last.
    FUZZ_CHECK(appendFavorite(path, entry));
    entry.replace(u'\r', u' ').replace(u'\n', u' ');
    const QStringList added = readFavorites(path);
    if (!fuzz::startsWithByteOrderMark(entry)) // each line is read as a file of its own
        FUZZ_CHECK(added == entries + QStringList{entry});

    // Written whole, the list reads back the same.
    FUZZ_CHECK(writeFavorites(path, added));
    if (std::none_of(added.begin(), added.end(), fuzz::startsWithByteOrderMark))
        FUZZ_CHECK(readFavorites(path) == added);
    return 0;
}

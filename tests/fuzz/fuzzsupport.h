#pragma once

// What the fuzz targets share: the input as bytes, a scratch folder for the readers that take
// a file, and checks that stop the run (libFuzzer then keeps the input as a crash).

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__,           \
                         #condition);                                                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace lyravo::fuzz {

inline QByteArray bytesOf(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A private folder for the run, in memory where the system offers one; removed at exit.
inline QString scratchFolder() {
    static const QTemporaryDir folder(QFileInfo::exists(QStringLiteral("/dev/shm"))
                                          ? QStringLiteral("/dev/shm/lyravo-fuzz-XXXXXX")
                                          : QDir::tempPath() +
                                                QStringLiteral("/lyravo-fuzz-XXXXXX"));
    if (!folder.isValid())
        std::abort();
    return folder.path();
}

// A text that starts with U+FEFF is written with that character first, which reads back as a
// byte-order mark and is dropped; round trips leave such texts (favourites: such lines) out.
inline bool startsWithByteOrderMark(const QString& text) {
    return text.startsWith(QChar(0xFEFF));
}

} // namespace lyravo::fuzz

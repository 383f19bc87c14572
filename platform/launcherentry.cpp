// lyravo-launcherentry TEMPLATE PROGRAM: the launcher entry TEMPLATE on standard output, its
// Exec line running PROGRAM, quoted as the scheme registration quotes its handler. The
// installer writes the user's launcher entry with it, so the quoting is written once.

#include "platform/desktopregistration.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: lyravo-launcherentry TEMPLATE PROGRAM\n", stderr);
        return 2;
    }
    QFile entry(QFile::decodeName(argv[1]));
    if (!entry.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "lyravo-launcherentry: %s cannot be read\n", argv[1]);
        return 1;
    }
    const QByteArray exec = "Exec=" + lyravo::desktopExecValue(QFile::decodeName(argv[2])).toUtf8();
    QList<QByteArray> lines = entry.readAll().split('\n');
    for (QByteArray& line : lines) {
        if (line.startsWith("Exec="))
            line = exec;
    }
    const QByteArray text = lines.join('\n');
    return std::fwrite(text.constData(), 1, size_t(text.size()), stdout) == size_t(text.size()) &&
                   std::fflush(stdout) == 0
               ? 0
               : 1;
}

// The updater's work from a downloaded update to the player's start (signature check,
// archive check and extraction into staging, swap into the program folder, backup removed)
// against `unzip -o` of the same archive into another copy of the same folder.
//
//   update [--runs N] [--program DIR] [--archive ZIP] [--public-key FILE]
//
// By default the built program folder and its signed demo update (an archive of that
// folder) are used. Each run gets two fresh copies of the folder; only the installation is
// timed. Prints the medians and the ratio; it is a report, not a test.

#include "installation/installation.h"
#include "updater/signature.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

void copyFolder(const QString& from, const QString& to) {
    QDirIterator it(from, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        const QString relative = QDir(from).relativeFilePath(info.filePath());
        if (relative.startsWith(u"updates/"))
            continue;
        const QString target = to + u'/' + relative;
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(info.filePath(), target);
    }
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

QString keyLine(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(file.readAll().split('\n').value(1)).trimmed();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs of each."),
                      QStringLiteral("N"), QStringLiteral("5")});
    parser.addOption({QStringLiteral("program"), QStringLiteral("The program folder."),
                      QStringLiteral("DIR"), QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR)});
    parser.addOption({QStringLiteral("archive"), QStringLiteral("The signed update archive."),
                      QStringLiteral("ZIP"),
                      QStringLiteral(LYRAVO_STAGED_PROGRAM_DIR "/updates/upgrade.zip")});
    parser.addOption({QStringLiteral("public-key"), QStringLiteral("minisign public-key file."),
                      QStringLiteral("FILE"), QStringLiteral(LYRAVO_UPDATE_PUBLIC_KEY_FILE)});
    parser.process(app);

    const QString program = parser.value(QStringLiteral("program"));
    const QString archive = parser.value(QStringLiteral("archive"));
    const QString key = keyLine(parser.value(QStringLiteral("public-key")));
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    std::printf("archive %s: %.1f MB\n", qPrintable(archive),
                double(QFileInfo(archive).size()) / 1e6);

    QList<double> ours;
    QList<double> unzip;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the caches and is not counted
        QTemporaryDir dir;
        const QString a = dir.filePath(QStringLiteral("a"));
        const QString b = dir.filePath(QStringLiteral("b"));
        copyFolder(program, a);
        copyFolder(program, b);

        QElapsedTimer clock;
        clock.start();
        const QString refusal = lyravo::verifyMinisign(archive, archive + u".minisig", key).error;
        lyravo::Installation installation(a);
        const auto result = installation.install(archive);
        installation.commit();
        const double oursMs = double(clock.nsecsElapsed()) / 1e6;
        if (!refusal.isEmpty() || result.outcome != lyravo::Installation::Outcome::Installed) {
            std::fprintf(stderr, "update failed: %s%s\n", qPrintable(refusal),
                         qPrintable(result.message));
            return 1;
        }

        clock.restart();
        const int unzipExit =
            QProcess::execute(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"),
                                                        archive, QStringLiteral("-d"), b});
        const double unzipMs = double(clock.nsecsElapsed()) / 1e6;
        if (unzipExit != 0) {
            std::fprintf(stderr, "unzip failed (%d)\n", unzipExit);
            return 1;
        }
        if (run > 0) {
            ours.append(oursMs);
            unzip.append(unzipMs);
            std::printf("run %d: updater %.1f ms, unzip -o %.1f ms\n", run, oursMs, unzipMs);
        }
    }
    const double ratio = median(ours) / median(unzip);
    std::printf("median: updater %.1f ms, unzip -o %.1f ms, ratio %.2f (target <= 1.5)\n",
                median(ours), median(unzip), ratio);
    return 0;
}

#pragma once

// Tests that look at the screen at several device pixel ratios. The ratio is fixed when the
// application starts (QT_SCALE_FACTOR), so such a test runs itself once per scale, each run
// in a child process of its own.

#include "common/scaledpicture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <limits>

namespace lyravo::test {

inline constexpr char kScaleRunVariable[] = "LYRAVO_TEST_SCALE";
inline const QStringList kScreenScales{QStringLiteral("1"), QStringLiteral("1.5"),
                                       QStringLiteral("2")};

// In the parent run: runs the program once per scale with QT_SCALE_FACTOR set and the same
// arguments, and returns 0 when every run passed; -1 in a child run, which goes on with the
// test itself. On X (QT_QPA_PLATFORM=xcb) each run gets an X display of its own of
// `xScreen` device pixels, so a window of the 1× size fits on it at 2×.
inline int runAtEveryScale(int argc, char* argv[], QSize xScreen = QSize(2048, 1280)) {
    if (qEnvironmentVariableIsSet(kScaleRunVariable))
        return -1;
    int failed = 0;
    for (const QString& scale : kScreenScales) {
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
        environment.insert(QString::fromLatin1(kScaleRunVariable), scale);
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        QStringList arguments;
        for (int i = 1; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        std::printf("*** at a scale of %s\n", qPrintable(scale));
        std::fflush(stdout);
        QString program = QString::fromLocal8Bit(argv[0]);
        if (qgetenv("QT_QPA_PLATFORM") == "xcb") {
            arguments.prepend(program);
            arguments.prepend(
                QStringLiteral("-screen 0 %1x%2x24").arg(xScreen.width()).arg(xScreen.height()));
            arguments.prepend(QStringLiteral("-s"));
            arguments.prepend(QStringLiteral("-a"));
            program = QStringLiteral("xvfb-run");
        }
        run.start(program, arguments);
        if (!run.waitForFinished(-1) || run.exitStatus() != QProcess::NormalExit ||
            run.exitCode() != 0) {
            std::printf("*** failed at a scale of %s\n", qPrintable(scale));
            ++failed;
        }
    }
    return failed;
}

// The scale of this run ("1", "1.5", "2"): a file name part for its screenshots.
inline QString scaleRunName() {
    const QString scale = qEnvironmentVariable(kScaleRunVariable);
    return scale.isEmpty() ? QStringLiteral("1") : scale;
}

// The mean difference per colour channel between `shown` at `at` and `expected` (its whole
// area, clipped to `shown`); the largest value possible when nothing overlaps.
inline double meanDifference(const QImage& shown, QPoint at, const QImage& expected) {
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    const QRect area = QRect(at, b.size()).intersected(a.rect());
    if (area.isEmpty())
        return std::numeric_limits<double>::max();
    double sum = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x - at.x(), y - at.y());
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * area.width() * area.height());
}

// The least mean difference with `expected` placed within a pixel of `at`: a picture drawn
// at a fractional scale can land half a pixel either way.
inline double bestDifference(const QImage& shown, QPoint at, const QImage& expected) {
    double best = std::numeric_limits<double>::max();
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            best = std::min(best, meanDifference(shown, at + QPoint(dx, dy), expected));
    return best;
}

// How a picture shown at `at` (device pixels) compares with the one drawn for the scale
// (`sharp`) and with the 1× picture blown up to the same size (`blownUp`).
struct Sharpness {
    double sharp = 0;
    double blownUp = 0;
};

// `area`: the part of the picture compared, in the 1× picture's pixels.
inline Sharpness compareWithPicture(const QImage& shown, QPoint at, const QString& pictureFile,
                                    qreal ratio, QRect area) {
    const QImage base(pictureFile);
    const QImage drawn = readPictureForRatio(pictureFile, ratio);
    const qreal scale = drawn.devicePixelRatio();
    const QRect scaledArea(std::lround(area.x() * scale), std::lround(area.y() * scale),
                           std::lround(area.width() * scale), std::lround(area.height() * scale));
    const QImage blown = base.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QPoint origin = at + scaledArea.topLeft();
    return {bestDifference(shown, origin, drawn.copy(scaledArea)),
            bestDifference(shown, origin, blown.copy(scaledArea))};
}

} // namespace lyravo::test

// Renders one SVG picture into a PNG file, at its own size or scaled to SIZE × SIZE pixels
// (the icon's theme sizes); with --scale, for a screen of that many device pixels per
// logical pixel (the picture's own size times the scale, rounded up).
//
//   lyravo-makeart [--scale SCALE] SVG PNG [SIZE]

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>
#include <cstdio>
#include <cstring>

int main(int argc, char* argv[]) {
    // Text in a picture needs the fonts of a GUI application; it never shows a window.
    QGuiApplication app(argc, argv);
    double scale = 1.0;
    int first = 1;
    if (argc >= 3 && std::strcmp(argv[1], "--scale") == 0) {
        bool ok = false;
        scale = QByteArray(argv[2]).toDouble(&ok);
        if (!ok || scale < 1.0 || scale > 4.0) {
            std::fprintf(stderr, "lyravo-makeart: %s is no scale from 1 to 4\n", argv[2]);
            return 2;
        }
        first = 3;
    }
    const int rest = argc - first;
    if (rest != 2 && rest != 3) {
        std::fprintf(stderr, "usage: lyravo-makeart [--scale SCALE] SVG PNG [SIZE]\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[first]);
    const QString target = QString::fromLocal8Bit(argv[first + 1]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "lyravo-makeart: %s is no usable SVG picture\n", argv[first]);
        return 1;
    }
    QSizeF logical = renderer.defaultSize();
    if (rest == 3) {
        bool ok = false;
        const int side = QByteArray(argv[first + 2]).toInt(&ok);
        if (!ok || side <= 0 || side > 4096) {
            std::fprintf(stderr, "lyravo-makeart: %s is no size in pixels\n", argv[first + 2]);
            return 2;
        }
        logical = QSizeF(side, side);
    }
    // A fractional scale leaves part of a pixel at the right and bottom: it is drawn in full,
    // as the screen shows it.
    const QSize size(static_cast<int>(std::ceil(logical.width() * scale - 1e-6)),
                     static_cast<int>(std::ceil(logical.height() * scale - 1e-6)));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), logical * scale));
    painter.end();
    if (!picture.save(target, "PNG")) {
        std::fprintf(stderr, "lyravo-makeart: cannot write %s\n", argv[first + 1]);
        return 1;
    }
    return 0;
}

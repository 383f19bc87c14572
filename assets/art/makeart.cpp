// Renders one SVG picture into a PNG file, at its own size or scaled to SIZE × SIZE pixels
// (the icon's theme sizes).
//
//   lyravo-makeart SVG PNG [SIZE]

#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: lyravo-makeart SVG PNG [SIZE]\n");
        return 2;
    }
    // Text in a picture needs the fonts of a GUI application; it never shows a window.
    QGuiApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        std::fprintf(stderr, "lyravo-makeart: %s is no usable SVG picture\n", argv[1]);
        return 1;
    }
    QSize size = renderer.defaultSize();
    if (argc == 4) {
        bool ok = false;
        const int side = QByteArray(argv[3]).toInt(&ok);
        if (!ok || side <= 0 || side > 4096) {
            std::fprintf(stderr, "lyravo-makeart: %s is no size in pixels\n", argv[3]);
            return 2;
        }
        size = QSize(side, side);
    }
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    painter.end();
    if (!picture.save(target, "PNG")) {
        std::fprintf(stderr, "lyravo-makeart: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

// Renders one SVG picture at its own size into a PNG file, for the built-in pictures.
//
//   lyravo-makeart SVG PNG

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: lyravo-makeart SVG PNG\n");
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
    QImage picture(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), renderer.defaultSize()));
    painter.end();
    if (!picture.save(target, "PNG")) {
        std::fprintf(stderr, "lyravo-makeart: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}

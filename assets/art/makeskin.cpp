// Renders a skin's frame and button pictures from the SVG templates beside this file, with
// the colours of one palette, at the sizes and places the main window is laid out for.
//
//   lyravo-makeskin render ART_FOLDER PALETTE SKIN_FOLDER [SCALE...]
//       writes the eight frame pictures (JPEG) and the 27 button pictures (24-bit BMP), and
//       for each SCALE the same drawn for that many device pixels per pixel, named with
//       "@<SCALE>x" before the extension ("close@2x.bmp")
//   lyravo-makeskin preview PNG SKIN_FOLDER...
//       a design preview: each skin assembled into a window of the default size, with
//       magnified corners and buttons (not used by the build)
//
// Templates: "frame.svg" draws a whole window; each frame picture is cut from it where
// the window places that piece, so corners, strips and edges join by construction.
// "button.svg" draws one button over the frame at the button's place. A template names a
// colour as a key in double braces; the palette gives it (see palettes/default.ini).

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// The main window's default size in pixels; the frame is laid out from its edges.
constexpr int kWindowWidth = 798;
constexpr int kWindowHeight = 478;

constexpr QSize kCornerSize(121, 73);
constexpr QSize kTopStripSize(533, 73);
constexpr QSize kBottomStripSize(533, 68);
constexpr QSize kEdgeSize(55, 357);
constexpr int kButtonHeight = 13;

// Where the strips and edges are cut from the drawn window: inside their plain stretch.
constexpr int kStripLeft = 200;
constexpr int kEdgeTop = 150;

// A frame piece: its file, and its rectangle in a window of the given size. The offsets are
// the window's layout in pixels: the right-hand and bottom pieces end one pixel short.
struct Piece {
    QString file;
    QRect (*place)(QSize window);
};

const QList<Piece>& pieces() {
    static const QList<Piece> list = {
        {u"frametopleft.jpg"_s, [](QSize) { return QRect(QPoint(0, 0), kCornerSize); }},
        {u"framemiddletop.jpg"_s,
         [](QSize) { return QRect(QPoint(kStripLeft, 0), kTopStripSize); }},
        {u"frametopright.jpg"_s,
         [](QSize w) { return QRect(QPoint(w.width() - 122, 0), kCornerSize); }},
        {u"frameleft.jpg"_s, [](QSize) { return QRect(QPoint(0, kEdgeTop), kEdgeSize); }},
        {u"frameright.jpg"_s,
         [](QSize w) { return QRect(QPoint(w.width() - 56, kEdgeTop), kEdgeSize); }},
        {u"framebottomleft.jpg"_s,
         [](QSize w) { return QRect(QPoint(0, w.height() - 74), kCornerSize); }},
        {u"framemiddlebottom.jpg"_s,
         [](QSize w) { return QRect(QPoint(kStripLeft, w.height() - 69), kBottomStripSize); }},
        {u"framebottomright.jpg"_s,
         [](QSize w) { return QRect(QPoint(w.width() - 122, w.height() - 74), kCornerSize); }},
    };
    return list;
}

// A button: its picture name, and its left edge in a window of the given width.
struct Button {
    QString name;
    int width;
    int (*left)(int windowWidth);
};

constexpr int kButtonTop = 5;

const QList<Button>& buttons() {
    static const QList<Button> list = {
        {u"back"_s, 22, [](int) { return 69; }},
        {u"play"_s, 22, [](int) { return 94; }},
        {u"pause"_s, 22, [](int) { return 120; }},
        {u"forward"_s, 22, [](int) { return 146; }},
        {u"collapse"_s, 22, [](int w) { return w - 102; }},
        {u"minimize"_s, 22, [](int w) { return w - 78; }},
        {u"maximize"_s, 22, [](int w) { return w - 54; }},
        {u"restore"_s, 22, [](int w) { return w - 54; }},
        {u"close"_s, 23, [](int w) { return w - 30; }},
    };
    return list;
}

// Normal, hover and pressed: the file name suffix, which is also the palette key suffix.
const QStringList kStates = {QString(), u"hi"_s, u"down"_s};

void fail(const QString& message) {
    std::fprintf(stderr, "lyravo-makeskin: %s\n", qPrintable(message));
}

// "key = value" lines; "[section]" lines only group keys for the reader; ";" starts a comment.
std::optional<QHash<QString, QString>> readPalette(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fail(u"cannot read the palette "_s + path);
        return std::nullopt;
    }
    QHash<QString, QString> palette;
    QTextStream in(&file);
    for (int number = 1; !in.atEnd(); ++number) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'['))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0) {
            fail(u"%1:%2: expected key = value"_s.arg(path).arg(number));
            return std::nullopt;
        }
        palette.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return palette;
}

// Replaces every {{key}} by lookup(key); a key without a value is an error, so a typo in a
// template or palette stops the build instead of drawing black.
std::optional<QByteArray> fillTemplate(const QString& text,
                                       const std::function<QString(const QString&)>& lookup,
                                       const QString& what) {
    static const QRegularExpression placeholder(u"\\{\\{([A-Za-z0-9_.-]+)\\}\\}"_s);
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch& match : placeholder.globalMatch(text)) {
        const QString value = lookup(match.captured(1));
        if (value.isNull()) {
            fail(u"%1: the palette has no value for {{%2}}"_s.arg(what, match.captured(1)));
            return std::nullopt;
        }
        result += QStringView(text).mid(last, match.capturedStart() - last) + value;
        last = match.capturedEnd();
    }
    result += QStringView(text).mid(last);
    return result.toUtf8();
}

std::optional<QString> readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(u"cannot read "_s + path);
        return std::nullopt;
    }
    return QString::fromUtf8(file.readAll());
}

// Draws the SVG over the canvas from its top-left corner, `scale` device pixels per pixel.
std::optional<QImage> renderSvg(const QByteArray& svg, const QString& what, QImage canvas,
                                double scale) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        fail(what + u": not a valid SVG picture"_s);
        return std::nullopt;
    }
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(renderer.defaultSize()) * scale));
    return canvas;
}

// A rectangle of the 1× window at `scale`: the corner rounded, the size rounded up, so a
// fractional scale keeps the whole of the last pixel.
QRect scaled(const QRect& rect, double scale) {
    return QRect(qRound(rect.x() * scale), qRound(rect.y() * scale),
                 static_cast<int>(std::ceil(rect.width() * scale - 1e-6)),
                 static_cast<int>(std::ceil(rect.height() * scale - 1e-6)));
}

struct Picture {
    QString file;
    QImage image;
};

std::optional<QList<Picture>> renderSkin(const QString& artFolder, const QString& palettePath,
                                         double scale) {
    const auto palette = readPalette(palettePath);
    const auto frameText = readText(artFolder + u"/frame.svg"_s);
    const auto buttonText = readText(artFolder + u"/button.svg"_s);
    if (!palette || !frameText || !buttonText)
        return std::nullopt;

    const auto frameSvg = fillTemplate(
        *frameText, [&](const QString& key) { return palette->value(key); }, u"frame.svg"_s);
    if (!frameSvg)
        return std::nullopt;
    const QSize window = QSvgRenderer(*frameSvg).defaultSize();
    if (window.width() < kStripLeft + kTopStripSize.width() + kCornerSize.width() ||
        window.height() < kEdgeTop + kEdgeSize.height() + kCornerSize.height()) {
        fail(u"frame.svg: the window drawn is too small to cut the pieces from"_s);
        return std::nullopt;
    }
    QImage blank(scaled(QRect(QPoint(0, 0), window), scale).size(),
                 QImage::Format_ARGB32_Premultiplied);
    blank.fill(Qt::transparent);
    const auto frame = renderSvg(*frameSvg, u"frame.svg"_s, blank, scale);
    if (!frame)
        return std::nullopt;

    QList<Picture> pictures;
    for (const Piece& piece : pieces())
        pictures.append({piece.file, frame->copy(scaled(piece.place(window), scale))});

    // Buttons are opaque pictures: each is drawn over the frame it covers in the window.
    for (const Button& button : buttons()) {
        const QRect place(button.left(window.width()), kButtonTop, button.width, kButtonHeight);
        for (const QString& state : kStates) {
            // Narrowest first: "close.face.hi", "face.hi", "close.face", "face".
            const auto lookup = [&](const QString& key) -> QString {
                if (key == u"name")
                    return button.name;
                if (key == u"width")
                    return QString::number(button.width);
                if (key == u"faceWidth")
                    return QString::number(button.width - 1);
                QStringList keys;
                if (!state.isEmpty())
                    keys << button.name + u'.' + key + u'.' + state << key + u'.' + state;
                keys << button.name + u'.' + key << key;
                for (const QString& candidate : keys)
                    if (palette->contains(candidate))
                        return palette->value(candidate);
                return QString();
            };
            const QString file = button.name + state + u".bmp"_s;
            const auto svg = fillTemplate(*buttonText, lookup, u"button.svg ("_s + file + u')');
            if (!svg)
                return std::nullopt;
            const auto image = renderSvg(*svg, file, frame->copy(scaled(place, scale)), scale);
            if (!image)
                return std::nullopt;
            pictures.append({file, *image});
        }
    }
    return pictures;
}

bool write(const QString& path, const Picture& picture) {
    const QImage opaque = picture.image.convertToFormat(QImage::Format_RGB32);
    const bool jpeg = picture.file.endsWith(u".jpg"_s);
    if (!opaque.save(path, jpeg ? "JPG" : "BMP", jpeg ? 92 : -1)) {
        fail(u"cannot write "_s + path);
        return false;
    }
    return true;
}

// "close.bmp" at scale "2": "close@2x.bmp".
QString scaledFile(const QString& file, const QString& scale) {
    if (scale.isEmpty())
        return file;
    const qsizetype dot = file.lastIndexOf(u'.');
    return file.left(dot) + u'@' + scale + u'x' + file.mid(dot);
}

int render(const QString& artFolder, const QString& palettePath, const QString& skinFolder,
           const QStringList& scales) {
    // Everything is drawn before anything is written: a fault in a template or palette
    // leaves the old pictures as they were.
    QList<std::pair<QString, QList<Picture>>> sets; // scale name ("" for 1×), pictures
    for (const QString& scaleName : QStringList{QString()} + scales) {
        bool ok = true;
        const double scale = scaleName.isEmpty() ? 1.0 : scaleName.toDouble(&ok);
        if (!ok || scale < 1.0 || scale > 4.0) {
            fail(scaleName + u" is no scale from 1 to 4"_s);
            return 2;
        }
        auto pictures = renderSkin(artFolder, palettePath, scale);
        if (!pictures)
            return 1;
        sets.append({scaleName, std::move(*pictures)});
    }
    if (!QDir().mkpath(skinFolder)) {
        fail(u"cannot make "_s + skinFolder);
        return 1;
    }
    for (const auto& [scaleName, pictures] : sets)
        for (const Picture& picture : pictures)
            if (!write(skinFolder + u'/' + scaledFile(picture.file, scaleName), picture))
                return 1;
    return 0;
}

// The preview assembles a window as the player lays it out at the default size, back to
// front, then cuts its rounded corners.
QImage assembleWindow(const QString& skinFolder) {
    const int w = kWindowWidth;
    const int h = kWindowHeight;
    const auto load = [&](const QString& file) { return QImage(skinFolder + u'/' + file); };
    QImage window(w, h, QImage::Format_ARGB32_Premultiplied);
    window.fill(QColor(0x08, 0x08, 0x0a));
    QPainter painter(&window);
    painter.drawImage(QRect(0, h - 69, w, 68), load(u"framemiddlebottom.jpg"_s));
    painter.drawImage(QRect(0, 0, w, 73), load(u"framemiddletop.jpg"_s));
    painter.drawImage(QRect(0, 0, 55, h), load(u"frameleft.jpg"_s));
    painter.drawImage(QRect(w - 56, 0, 55, h), load(u"frameright.jpg"_s));
    painter.drawImage(QPoint(0, 0), load(u"frametopleft.jpg"_s));
    painter.setPen(QColor(192, 192, 192));
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRect(66, 6, 62, 13), Qt::AlignLeft | Qt::AlignTop, u"Lyravo Player"_s);
    painter.drawImage(QPoint(w - 122, 0), load(u"frametopright.jpg"_s));
    painter.drawImage(QPoint(w - 122, h - 74), load(u"framebottomright.jpg"_s));
    painter.drawImage(QPoint(0, h - 74), load(u"framebottomleft.jpg"_s));
    for (const Button& button : buttons())
        if (button.name != u"restore")
            painter.drawImage(QPoint(button.left(w), kButtonTop), load(button.name + u".bmp"_s));
    // A stand-in for the page.
    const QRect page(5, 23, w - 13, h - 31);
    painter.fillRect(page, QColor(0x1e, 0x1f, 0x22));
    painter.fillRect(page.adjusted(16, 16, -page.width() + 200, -16), QColor(0x2a, 0x2c, 0x30));
    painter.fillRect(page.adjusted(232, 16, -16, -page.height() + 180), QColor(0x33, 0x36, 0x3b));
    painter.end();

    // The region excludes its right and bottom edge, as the window system the layout was
    // made for does: the last column and row are cut, where no corner piece reaches.
    QImage shaped(w, h, QImage::Format_ARGB32_Premultiplied);
    shaped.fill(Qt::transparent);
    QPainter shaper(&shaped);
    QPainterPath region;
    region.addRoundedRect(QRectF(0, 0, w - 1, h - 1), 4.5, 4.5);
    shaper.setClipPath(region);
    shaper.drawImage(0, 0, window);
    return shaped;
}

int preview(const QString& output, const QStringList& skinFolders) {
    constexpr int kZoom = 4;
    constexpr int kGap = 16;
    const QSize zoomArea(190, 30);
    const int sheetWidth = kWindowWidth + kGap * 3 + zoomArea.width() * kZoom;
    const int rowHeight = kWindowHeight + kGap + 5 * kGap;
    QImage sheet(sheetWidth, kGap + rowHeight * static_cast<int>(skinFolders.size()),
                 QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x6c, 0x70, 0x78));
    QPainter painter(&sheet);
    int top = kGap;
    for (const QString& folder : skinFolders) {
        const QImage window = assembleWindow(folder);
        painter.drawImage(kGap, top, window);
        const int zoomLeft = kWindowWidth + kGap * 2;
        // The title area, the caption buttons and the bottom corners, magnified.
        const QList<QRect> areas = {
            QRect(QPoint(0, 0), zoomArea),
            QRect(QPoint(kWindowWidth - zoomArea.width(), 0), zoomArea),
            QRect(QPoint(0, kWindowHeight - 20), QSize(zoomArea.width(), 20)),
            QRect(QPoint(kWindowWidth - zoomArea.width(), kWindowHeight - 20),
                  QSize(zoomArea.width(), 20)),
        };
        int y = top;
        for (const QRect& area : areas) {
            painter.drawImage(QRect(QPoint(zoomLeft, y), area.size() * kZoom), window.copy(area));
            y += area.height() * kZoom + kGap / 2;
        }
        // Every button in its three states.
        int x = zoomLeft;
        y += kGap / 2;
        for (const Button& button : buttons()) {
            for (int s = 0; s < kStates.size(); ++s) {
                const QImage image(folder + u'/' + button.name + kStates[s] + u".bmp"_s);
                painter.drawImage(QRect(QPoint(x, y + s * 15 * 3), image.size() * 3), image);
            }
            x += 25 * 3;
        }
        top += rowHeight;
    }
    painter.end();
    if (!sheet.save(output)) {
        fail(u"cannot write "_s + output);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() >= 4 && args[0] == u"render") {
        // Rendering draws no text, so it needs no window system.
        QCoreApplication app(argc, argv);
        return render(args[1], args[2], args[3], args.mid(4));
    }
    if (args.size() >= 3 && args[0] == u"preview") {
        // The preview writes the caption text, which needs fonts; it never shows a window.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return preview(args[1], args.mid(2));
    }
    std::fprintf(stderr, "usage: lyravo-makeskin render ART_FOLDER PALETTE SKIN_FOLDER [SCALE...]\n"
                         "       lyravo-makeskin preview PNG SKIN_FOLDER...\n");
    return 2;
}

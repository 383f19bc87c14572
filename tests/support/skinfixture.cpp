/*
 * Fills a skin folder with single-colour pictures for tests. The list of file names drives the
 * work: each name decides the picture's size and its format, the picture is encoded in memory, and
 * the bytes are written through the test's program folder.
 */
#include "tests/support/skinfixture.h"

#include <QBuffer>
#include <QImage>

namespace lyravo::test {
namespace {

// The order of the checks matters: the close pictures are .bmp files too and must be caught before
// the general button size. The four frame corners match nothing and get 121 by 73.
QSize builtInSize(const QString& file) {
    if (file.startsWith(u"close"))
        return {23, 13};
    if (file.endsWith(u".bmp"))
        return {22, 13};
    if (file == u"framemiddletop.jpg")
        return {533, 73};
    if (file == u"framemiddlebottom.jpg")
        return {533, 68};
    if (file == u"frameleft.jpg" || file == u"frameright.jpg")
        return {55, 357};
    return {121, 73};
}

} // namespace

QStringList skinPictureFiles() {
    QStringList files;
    for (const char16_t* name : {u"back", u"play", u"pause", u"forward", u"collapse", u"minimize",
                                 u"maximize", u"restore", u"close"})
        for (const char16_t* state : {u"", u"hi", u"down"})
            files.append(QString::fromUtf16(name) + QString::fromUtf16(state) + u".bmp");
    for (const char16_t* piece :
         {u"frametopleft", u"framemiddletop", u"frametopright", u"frameleft", u"frameright",
          u"framebottomleft", u"framemiddlebottom", u"framebottomright"})
        files.append(QString::fromUtf16(piece) + u".jpg");
    return files;
}

void addSkinWithPictures(const TestProgramFolder& folder, const QString& name, QColor colour) {
    folder.addSkin(name);
    for (const QString& file : skinPictureFiles()) {
        QImage image(builtInSize(file), QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // A buffer has no file name to take the format from, so it is named here.
        image.save(&buffer, file.endsWith(u".bmp") ? "BMP" : "JPG");
        folder.write(u"skins/" + name + u'/' + file, bytes);
    }
}

} // namespace lyravo::test

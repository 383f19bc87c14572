#include "encoder/cover.h"

#include "common/files.h"
#include "encoder/encoding.h"

#include <Magick++.h>

#include <mutex>
#include <optional>
#include <string>

namespace lyravo::encoder {
namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

// The coder of a picture, told by its first bytes; empty for anything else.
std::string pictureFormat(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "PNG";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "JPEG";
    if (bytes.startsWith("BM"))
        return "BMP";
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a"))
        return "GIF";
    return {};
}

// The picture in a file, read by its content alone; nothing when it is no picture of ours.
std::optional<Magick::Image> readPicture(const QString& path) {
    const std::optional<QByteArray> bytes = readFile(path);
    if (!bytes)
        return std::nullopt;
    const std::string format = pictureFormat(*bytes);
    if (format.empty())
        return std::nullopt;
    Magick::Image image;
    image.quiet(true); // warnings (odd chunks, profiles) do not stop a readable picture
    image.read(Magick::Blob(bytes->constData(), size_t(bytes->size())), format);
    // An animated picture gives its first frame; an empty one is no picture.
    if (image.columns() == 0 || image.rows() == 0)
        return std::nullopt;
    return image;
}

bool writePng(Magick::Image image, const QString& path) {
    Magick::Blob blob;
    image.magick("PNG");
    image.write(&blob);
    return writeFileAtomically(
        path, QByteArray(static_cast<const char*>(blob.data()), qsizetype(blob.length())));
}

void scaleToCover(Magick::Image& image) {
    Magick::Geometry size(kCoverSide, kCoverSide);
    size.aspect(true); // exactly 252 × 252, the aspect ratio not kept
    image.resize(size);
}

// `top` centred on `bottom`.
void centreOn(Magick::Image& bottom, const Magick::Image& top) {
    bottom.composite(top, Magick::CenterGravity, Magick::OverCompositeOp);
}

bool makeCoverOrThrow(const QString& folder, const QString& picture) {
    const QString coverPath = folder + u'/' + kCoverFile;
    const bool chosen = !picture.isEmpty();
    std::optional<Magick::Image> cover =
        readPicture(chosen ? picture : folder + u'/' + kDefaultCoverFile);
    std::optional<Magick::Image> background = readPicture(folder + u'/' + kBackgroundFile);
    if (!cover || !background)
        return false;
    scaleToCover(*cover);
    centreOn(*background, *cover);
    if (chosen && FileExists(folder + u'/' + kOverlayFile)) {
        const QString overlayPath = folder + u'/' + kOverlayFile;
        if (std::optional<Magick::Image> overlay = readPicture(overlayPath)) {
            scaleToCover(*overlay);
            writePng(*overlay, overlayPath);
            centreOn(*background, *overlay);
        }
    }
    return writePng(*background, coverPath);
}

} // namespace

bool imageLibraryAvailable() {
    try {
        initialiseOnce();
        const Magick::CoderInfo png("PNG");
        return png.isReadable() && png.isWritable();
    } catch (const Magick::Exception&) {
        return false;
    }
}

bool makeCover(const QString& programFolder, const QString& picture) {
    try {
        initialiseOnce();
        return makeCoverOrThrow(programFolder, picture);
    } catch (const Magick::Exception&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace lyravo::encoder

#pragma once

#include <QString>

// The cover picture of a video, made with Magick++: the chosen picture (or "default.png")
// scaled to exactly 252 × 252 pixels, centred on the background "tools/recoder.dll", and a
// chosen picture covered by "overlay.png" when that file is there.
namespace lyravo::encoder {

// Magick++ can read and write PNG pictures here.
bool imageLibraryAvailable();

// Writes "albumart.png" in the program folder. `picture` empty takes the default cover,
// which gets no overlay. The overlay file is replaced by its own 252 × 252 copy the first
// time, as before. Pictures are read from their bytes and only as PNG, JPEG, BMP or GIF,
// so no file name reaches the library, which would read prefixes such as "msl:" or "|" as
// coders and commands. False when a picture cannot be read or the cover cannot be written.
bool makeCover(const QString& programFolder, const QString& picture);

} // namespace lyravo::encoder

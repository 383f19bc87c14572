#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The encoding run's rules that need no window: names of the program folder's files, the
// selected-file list, the FFmpeg argument lists, the background check and the texts.
namespace lyravo::encoder {

// The application title: the title of every message box of the encoder.
inline constexpr QStringView kTitle = u"Encoder";

// Files of the program folder. Working files are the run's alone and are deleted after each
// file; the others ship with the program.
inline constexpr QStringView kFfmpegFile = u"tools/ffmpeg";
inline constexpr QStringView kBackgroundFile = u"tools/recoder.dll";
inline constexpr QStringView kDefaultCoverFile = u"default.png";
inline constexpr QStringView kOverlayFile = u"overlay.png";
inline constexpr QStringView kMusicFile = u"music.mp3";
inline constexpr QStringView kAudioFile = u"mp3.flv";
inline constexpr QStringView kCoverFile = u"albumart.png";
inline constexpr QStringView kVideoFile = u"encoder.flv";
inline constexpr QStringView kOutputFolder = u"output";

// The expected digest of the background: install.ini, section "encoder", key "background_md5".
inline constexpr QStringView kDigestSection = u"encoder";
inline constexpr QStringView kDigestKey = u"background_md5";

// The cover is scaled to exactly this size, whatever its aspect ratio.
inline constexpr int kCoverSide = 252;

// The working files, in the order a finished file deletes them.
QStringList workingFiles();
// Deletes every working file in the folder that exists.
void deleteWorkingFiles(const QString& programFolder);

// The selected-file list of one MP3 choice and the text of the sound box. Several files:
// element 0 is their folder, elements 1 to n their names. One file: the two placeholder
// words, so that index 1 exists; the path is the sound box's text.
struct SoundChoice {
    QStringList list{QStringLiteral("Array"), QStringLiteral("hack")};
    bool multiple = false;
    QString soundText; // what txtsound shows: the file, or the folder of several files
};
// The choice of the files a dialog returned (full paths, all in one folder); no file gives
// an empty soundText.
SoundChoice soundChoice(const QStringList& chosenFiles);
// The source path of index i (1 to n) of a choice.
QString sourcePath(const SoundChoice& choice, int index);
// Upper bound n of the list.
int lastIndex(const SoundChoice& choice);

// The text after the last "/" and before the last "." of that text.
QString baseName(const QString& sourcePath);

// tools/ffmpeg of the program folder when it is there, else ffmpeg from the search path.
QString ffmpegProgram(const QString& programFolder);
// The audio step: the MP3's audio, unchanged, into an FLV container. The input is read as MP3
// and from a local file only, whatever its content.
QStringList audioArguments();
// The video step: the FLV audio, copied, with the cover as a 1 frame/s FLV video that ends
// with the audio.
QStringList videoArguments();

// The MD5 digest of the background as 32 lower-case hexadecimal digits; empty when the file
// cannot be read.
QString backgroundDigest(const QString& programFolder);
// The expected digest from install.ini.
QString expectedBackgroundDigest(const QString& programFolder);
// The background is there and its digest is the expected one, letter case aside.
bool backgroundIntact(const QString& programFolder);

// "Encoding file k/n".
QString progressText(int fileNumber, int fileCount);

// Copies a finished video over `target` without ever leaving a half-written target: the copy
// is made beside it and renamed over it.
bool copyReplacing(const QString& source, const QString& target);

} // namespace lyravo::encoder

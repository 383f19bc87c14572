#include "encoder/encoding.h"

#include "common/files.h"
#include "common/installsettings.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

namespace lyravo::encoder {

using namespace Qt::StringLiterals;
namespace {

QString inFolder(const QString& folder, QStringView name) {
    return folder + u'/' + name;
}

} // namespace

QStringList workingFiles() {
    return {kAudioFile.toString(), kVideoFile.toString(), kMusicFile.toString(),
            kCoverFile.toString()};
}

void deleteWorkingFiles(const QString& programFolder) {
    for (const QString& name : workingFiles())
        QFile::remove(inFolder(programFolder, name));
}

SoundChoice soundChoice(const QStringList& chosenFiles) {
    SoundChoice choice;
    if (chosenFiles.size() == 1) {
        choice.soundText = chosenFiles.constFirst();
        return choice;
    }
    if (chosenFiles.isEmpty())
        return choice;
    const QString folder = QFileInfo(chosenFiles.constFirst()).path();
    choice.list = {folder};
    for (const QString& file : chosenFiles)
        choice.list.append(FileName(file));
    choice.multiple = true;
    choice.soundText = folder;
    return choice;
}

QString sourcePath(const SoundChoice& choice, int index) {
    if (!choice.multiple)
        return choice.soundText;
    const QString& folder = choice.list.constFirst();
    // The folder "/" would otherwise give "//name".
    return (folder.endsWith(u'/') ? folder : folder + u'/') + choice.list.value(index);
}

int lastIndex(const SoundChoice& choice) {
    return int(choice.list.size()) - 1;
}

QString baseName(const QString& sourcePath) {
    const QString name = FileName(sourcePath);
    const qsizetype point = name.lastIndexOf(u'.');
    return point < 0 ? name : name.left(point);
}

QString ffmpegProgram(const QString& programFolder) {
    const QString bundled = inFolder(programFolder, kFfmpegFile);
    return QFileInfo(bundled).isExecutable() && FileExists(bundled) ? bundled
                                                                    : QStringLiteral("ffmpeg");
}

QStringList audioArguments() {
    // Read as MP3 from the local file only: left to guess, FFmpeg would take a text file named
    // ".mp3" for a playlist or concat list and put the files or addresses it names in the video.
    return {u"-nostdin"_s,
            u"-y"_s,
            u"-f"_s,
            u"mp3"_s,
            u"-protocol_whitelist"_s,
            u"file"_s,
            u"-i"_s,
            u"./"_s + kMusicFile,
            u"-acodec"_s,
            u"copy"_s,
            u"-vn"_s,
            kAudioFile.toString()};
}

QStringList videoArguments() {
    // With "-shortest" alone the 1 frame/s picture runs up to two seconds past the audio:
    // FFmpeg feeds whichever output lags, so it makes a frame or two more before it sees the
    // audio end. Here the audio itself, drawn as a picture too small to show and laid off
    // the frame, clocks the video: the overlay ends with it, so no frame starts after the
    // last sound and the video ends less than one frame (1 s) after the audio.
    const QString clock = QStringLiteral(
        "[0:a]showwaves=s=2x2:r=1[clock];[1:v][clock]overlay=x=-2:y=-2:shortest=1[video]");
    return {u"-nostdin"_s,
            u"-y"_s,
            u"-i"_s,
            u"./"_s + kAudioFile,
            u"-loop"_s,
            u"1"_s,
            u"-framerate"_s,
            u"1"_s,
            u"-f"_s,
            u"image2"_s,
            u"-protocol_whitelist"_s,
            u"file"_s,
            u"-i"_s,
            u"./"_s + kCoverFile,
            u"-filter_complex"_s,
            clock,
            u"-map"_s,
            u"[video]"_s,
            u"-map"_s,
            u"0:a"_s,
            u"-acodec"_s,
            u"copy"_s,
            u"-vcodec"_s,
            u"flv"_s,
            u"-r"_s,
            u"1"_s,
            u"-g"_s,
            u"10"_s,
            u"-q:v"_s,
            u"0"_s,
            u"-shortest"_s,
            kVideoFile.toString()};
}

QString backgroundDigest(const QString& programFolder) {
    const std::optional<QByteArray> content = readFile(inFolder(programFolder, kBackgroundFile));
    if (!content)
        return {};
    return QString::fromLatin1(QCryptographicHash::hash(*content, QCryptographicHash::Md5).toHex());
}

QString expectedBackgroundDigest(const QString& programFolder) {
    return readInstallValue(programFolder, kDigestSection.toString(), kDigestKey.toString());
}

bool backgroundIntact(const QString& programFolder) {
    const QString actual = backgroundDigest(programFolder);
    return !actual.isEmpty() &&
           actual.compare(expectedBackgroundDigest(programFolder), Qt::CaseInsensitive) == 0;
}

QString progressText(int fileNumber, int fileCount) {
    return u"Encoding file "_s + QString::number(fileNumber) + u'/' + QString::number(fileCount);
}

bool copyReplacing(const QString& source, const QString& target) {
    const QString partial = target + u".part"_s;
    QFile::remove(partial);
    if (!QFile::copy(source, partial))
        return false;
    if (std::rename(QFile::encodeName(partial).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        QFile::remove(partial);
        return false;
    }
    return true;
}

} // namespace lyravo::encoder

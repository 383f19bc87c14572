// lyravo-sound FILE: plays one wave file and ends. The player's sounds are played here, in a
// program of their own, so that the player carries no audio stack for a second of sound.

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

#include <cstdio>

namespace {

// However the audio device behaves, the program does not stay: no sound of the player is
// this long.
constexpr int kLongestPlayMs = 30000;

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 2) {
        std::fputs("Usage: lyravo-sound FILE\n", stderr);
        return 2;
    }
    const QString file = arguments.at(1);
    if (!QFileInfo(file).isFile())
        return 1;
    // Without a device the effect would wait for one that never comes.
    if (QMediaDevices::defaultAudioOutput().isNull())
        return 1;

    QSoundEffect effect;
    bool started = false;
    QObject::connect(&effect, &QSoundEffect::statusChanged, &app, [&effect] {
        // No audio device, or a file that is no wave.
        if (effect.status() == QSoundEffect::Error)
            QCoreApplication::exit(1);
    });
    QObject::connect(&effect, &QSoundEffect::playingChanged, &app, [&effect, &started] {
        if (effect.isPlaying())
            started = true;
        else if (started)
            QCoreApplication::quit();
    });
    QTimer::singleShot(kLongestPlayMs, &app, [] { QCoreApplication::exit(1); });
    effect.setSource(QUrl::fromLocalFile(file));
    effect.play();
    return QCoreApplication::exec();
}

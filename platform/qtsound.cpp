/*
 * Plays wave files in this process through one cached effect per path.
 */
#include "platform/qtsound.h"

#include "common/files.h"

#include <QSoundEffect>
#include <QUrl>

namespace lyravo {

QtSound::QtSound() = default;

QtSound::~QtSound() {
    // The effects have no parent object, so nothing else deletes them.
    qDeleteAll(effects_);
}

void QtSound::play(const QString& waveFile) {
    if (!FileExists(waveFile))
        return;
    // A new path gets a null entry here, filled just below.
    QSoundEffect*& effect = effects_[waveFile];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(waveFile));
    }
    effect->play();
}

} // namespace lyravo

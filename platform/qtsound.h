#pragma once

#include "platform/sound.h"

#include <QHash>

#include <memory>

class QSoundEffect;

namespace lyravo {

class QtSound final : public Sound {
public:
    QtSound();
    ~QtSound() override;
    void play(const QString& waveFile) override;

private:
    // One effect per file, kept so that a sound plays to its end after play() returns.
    QHash<QString, QSoundEffect*> effects_;
};

} // namespace lyravo

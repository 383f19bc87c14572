#pragma once

#include "platform/sound.h"

namespace lyravo {

// Each sound is played by the sound program of the program folder, started detached: it
// plays to its end even when the player ends first.
class ProgramSound final : public Sound {
public:
    explicit ProgramSound(QString program);
    void play(const QString& waveFile) override;

private:
    QString program_;
};

} // namespace lyravo

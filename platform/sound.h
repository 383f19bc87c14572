#pragma once

#include <QString>

namespace lyravo {

class Sound {
public:
    virtual ~Sound() = default;
    // Starts playing a wave file and returns at once; a missing file or no audio device
    // plays nothing.
    virtual void play(const QString& waveFile) = 0;
};

} // namespace lyravo

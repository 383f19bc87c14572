/*
 * Keeps each wave file asked for, in order, and plays nothing.
 */
#pragma once

#include "platform/sound.h"

#include <QStringList>

namespace lyravo::test {

class FakeSound final : public Sound {
public:
    void play(const QString& waveFile) override { played.append(waveFile); }
    QStringList played;
};

} // namespace lyravo::test

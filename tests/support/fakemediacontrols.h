#pragma once

#include "platform/mediacontrols.h"

#include <QList>
#include <QStringList>

namespace lyravo::test {

// Records what the player publishes; a test emits the requests itself.
class FakeMediaControls final : public MediaControls {
public:
    void publishTitle(const QString& title) override { titles.append(title); }
    void publishPlayback(Playback state) override { playbacks.append(state); }
    void publishVolume(double volume) override { volumes.append(volume); }

    QStringList titles;
    QList<Playback> playbacks;
    QList<double> volumes;
};

} // namespace lyravo::test

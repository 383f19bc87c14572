#include "player/protocol/mediacontrolslink.h"

#include "player/bridge/transport.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"
#include "player/modeflags.h"
#include "player/protocol/protocolurl.h"
#include "player/windows/Form6.h"

#include <QApplication>

#include <cmath>

namespace lyravo {
namespace {

// The volume as the page's setVolume takes it from a lyravo:volume/ link: a whole percentage.
QString pageVolume(double volume) {
    return QString::number(std::lround(volume * 100));
}

} // namespace

MediaControlsLink::MediaControlsLink(Forms& forms, MediaControls& controls)
    : forms_(forms)
    , controls_(controls) {
    for (QWidget* window : forms_.loadedWindows())
        watch(window);
    connect(&forms_, &Forms::windowLoaded, this, &MediaControlsLink::watch);

    using enum Transport;
    connect(&controls_, &MediaControls::playRequested, this, [this] { press(Play); });
    connect(&controls_, &MediaControls::pauseRequested, this, [this] { press(Pause); });
    connect(&controls_, &MediaControls::stopRequested, this, [this] { press(Stop); });
    connect(&controls_, &MediaControls::nextRequested, this, [this] { press(Forward); });
    connect(&controls_, &MediaControls::previousRequested, this, [this] { press(Back); });
    connect(&controls_, &MediaControls::playPauseRequested, this, &MediaControlsLink::playPause);
    connect(&controls_, &MediaControls::volumeRequested, this, &MediaControlsLink::setVolume);
    connect(&controls_, &MediaControls::raiseRequested, this, &MediaControlsLink::raise);
    // After the answer has gone back: the shutdown waits for the page in a local event loop.
    connect(&controls_, &MediaControls::quitRequested, this, &MediaControlsLink::quit,
            Qt::QueuedConnection);
}

void MediaControlsLink::watch(QWidget* window) {
    auto* main = qobject_cast<frmMain*>(window);
    if (!main)
        return;
    connect(main, &frmMain::transportPressed, this, &MediaControlsLink::transportPressed);
    controls_.publishTitle(main->shownTitle());
    connect(main, &frmMain::shownTitleChanged, &controls_, &MediaControls::publishTitle);
}

frmMain* MediaControlsLink::player() {
    frmMain* main = forms_.find<frmMain>();
    return main && !main->isUnloaded() ? main : nullptr;
}

void MediaControlsLink::press(Transport control) {
    if (frmMain* main = player())
        pressTransport(*main, control);
}

void MediaControlsLink::playPause() {
    press(playback_ == MediaControls::Playback::Playing ? Transport::Pause : Transport::Play);
}

void MediaControlsLink::setVolume(double volume) {
    frmMain* main = player();
    if (!main)
        return;
    setPageVolume(*main, pageVolume(volume));
    controls_.publishVolume(volume);
}

// Until the first page has come up the main window stays hidden behind the splash, and a
// raise would show it half-made.
void MediaControlsLink::raise() {
    frmMain* main = player();
    if (main && isTrue(forms_.sLock))
        bringToFront(*main);
}

// A modal dialog waits for the user's answer, as a page command would: the player cannot
// close under it.
void MediaControlsLink::quit() {
    frmMain* main = player();
    if (main && !QApplication::activeModalWidget())
        exitPlayer(*main);
}

void MediaControlsLink::transportPressed(Transport control) {
    switch (control) {
    case Transport::Play:
        playback_ = MediaControls::Playback::Playing;
        break;
    case Transport::Pause:
        playback_ = MediaControls::Playback::Paused;
        break;
    case Transport::Stop:
        playback_ = MediaControls::Playback::Stopped;
        break;
    case Transport::Back:
    case Transport::Forward:
        return;
    }
    controls_.publishPlayback(playback_);
}

} // namespace lyravo

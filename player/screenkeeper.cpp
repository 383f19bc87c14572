/*
 * Holds off the screen saver while the player page plays a video. Signals from the main window,
 * its browser and the forms update two facts, the last play mode and whether something is playing.
 * follow() then weighs them against the request already held and calls the screen saver only when
 * the two differ.
 */
#include "player/screenkeeper.h"

#include "platform/browser.h"
#include "platform/screensaver.h"
#include "player/bridge/transport.h"
#include "player/forms.h"
#include "player/mainwindow/frmMain.h"

namespace lyravo {
namespace {

// The play modes of the page's video player; "asx" and the rest are sound only.
constexpr QStringView kVideoPlaymodes[] = {u"youtube180", u"youtube240"};

} // namespace

ScreenKeeper::ScreenKeeper(Forms& forms, ScreenSaver& screenSaver)
    : QObject(&forms)
    , screenSaver_(screenSaver) {
    // Windows loaded before the keeper existed announce themselves no more, so they are watched
    // here; later ones arrive through windowLoaded.
    for (QWidget* window : forms.loadedWindows())
        watch(window);
    connect(&forms, &Forms::windowLoaded, this, &ScreenKeeper::watch);
    connect(&forms, &Forms::allUnloaded, this, &ScreenKeeper::stopped);
}

ScreenKeeper::~ScreenKeeper() {
    if (held_)
        screenSaver_.release();
}

bool ScreenKeeper::isVideo(const QString& playmode) {
    for (QStringView video : kVideoPlaymodes)
        if (playmode.compare(video, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ScreenKeeper::watch(QWidget* window) {
    auto* main = qobject_cast<frmMain*>(window);
    if (!main)
        return;
    // Taken over without setting playing_: a mode from before the watch holds nothing until a play
    // press or a newly announced mode.
    playmode_ = main->playmode;
    connect(main, &frmMain::transportPressed, this, &ScreenKeeper::transportPressed);
    connect(main, &frmMain::playmodeChanged, this, &ScreenKeeper::playmodeChanged);
    // Leaving the page ends what it plays.
    connect(&main->WebBrowser1(), &Browser::beforeNavigate, this, &ScreenKeeper::stopped);
    connect(main, &QObject::destroyed, this, &ScreenKeeper::stopped);
}

void ScreenKeeper::transportPressed(Transport control) {
    switch (control) {
    case Transport::Play:
        playing_ = true;
        break;
    case Transport::Pause:
    case Transport::Stop:
        playing_ = false;
        break;
    // Skipping neither starts nor ends playing, so the state stays as it was.
    case Transport::Back:
    case Transport::Forward:
        return;
    }
    follow();
}

void ScreenKeeper::playmodeChanged(const QString& playmode) {
    playmode_ = playmode;
    playing_ = true;
    follow();
}

void ScreenKeeper::stopped() {
    playing_ = false;
    follow();
}

void ScreenKeeper::follow() {
    const bool keepOn = playing_ && isVideo(playmode_);
    // Keeps inhibit and release in pairs: a change from "youtube180" to "youtube240" leaves keepOn
    // true and asks no second time.
    if (keepOn == held_)
        return;
    held_ = keepOn;
    if (keepOn)
        screenSaver_.inhibit(QStringLiteral("Playing a video"));
    else
        screenSaver_.release();
}

} // namespace lyravo

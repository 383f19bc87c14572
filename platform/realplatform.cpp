/*
 * Builds the real services and hands out browsers, using one prepared ahead if there is one.
 */
#include "platform/realplatform.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/mprismediacontrols.h"
#include "platform/webenginebrowser.h"

namespace lyravo {

// platform_ refers to the sibling members and its lambda captures this, so the object must stay
// where it was built.
RealPlatform::RealPlatform(const QString& applicationTitle)
    : sound_(inProgramFolder(programs::kSoundPlayer))
    , dialogs_(applicationTitle)
    , screenSaver_(MprisMediaControls::sessionBus(), applicationTitle)
    , platform_{
          http_,      sound_,   dialogs_, shell_,    processes_,  [this] { return takeBrowser(); },
          downloads_, archive_, mailbox_, registry_, screenSaver_} {}

void RealPlatform::prepareBrowser() {
    if (!prepared_)
        prepared_ = std::make_unique<WebEngineBrowser>();
    prepared_->prepare();
}

std::unique_ptr<Browser> RealPlatform::takeBrowser() {
    // The move leaves prepared_ null, so a prepared browser is given out once and the next call
    // makes a new one.
    if (prepared_)
        return std::move(prepared_);
    return std::make_unique<WebEngineBrowser>();
}

} // namespace lyravo

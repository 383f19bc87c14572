#include "platform/realplatform.h"

#include "common/programfolder.h"
#include "common/programnames.h"
#include "platform/mprismediacontrols.h"
#include "platform/webenginebrowser.h"

namespace lyravo {

RealPlatform::RealPlatform(const QString& applicationTitle)
    : sound_(inProgramFolder(programs::kSoundPlayer))
    , dialogs_(applicationTitle)
    , screenSaver_(MprisMediaControls::sessionBus(), applicationTitle)
    , platform_{
          http_,      sound_,      dialogs_,
          shell_,     processes_,  [] { return std::unique_ptr<Browser>(new WebEngineBrowser); },
          downloads_, archive_,    mailbox_,
          registry_,  screenSaver_} {}

} // namespace lyravo

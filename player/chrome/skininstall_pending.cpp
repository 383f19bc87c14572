// Stand-in until the skin installation lands.
#include "player/startup/frmMain.h"

namespace lyravo {

void frmMain::ImportSkin(const QString&) {}

} // namespace lyravo

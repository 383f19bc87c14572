#pragma once

#include <QString>

namespace lyravo {

class frmMain;

// The skin commands of the page: pick an installed skin folder, or name a skin by the URL
// of its archive, installing it first when it is missing. Both reload the page with the
// new skin.
void openSkin(frmMain& main, const QString& argument);
void setSkin(frmMain& main, const QString& archiveUrl);

// The skin named by an archive URL: the text before its last full stop, from its last
// slash on ("http://host/Blue.zip" gives "Blue"); empty without a full stop.
QString skinNameFromArchiveUrl(const QString& archiveUrl);

} // namespace lyravo

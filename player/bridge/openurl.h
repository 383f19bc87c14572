#pragma once

#include <QString>
#include <QStringView>

namespace lyravo {

class frmMain;

// The Open URL window's two modes: "open" plays the address, "add" adds it to the playlist.
inline constexpr QStringView kOpenUrlMode = u"open";
inline constexpr QStringView kAddUrlMode = u"add";

// Commands "openurl" and "addurl": the Open URL window, shown in its mode.
void openUrl(frmMain& main, const QString& unused);
void addUrl(frmMain& main, const QString& unused);

// The title the page shows for a typed address: without apostrophes, the text after the
// last "/", before the last ".", with "%20" as blanks.
QString openUrlTitle(QStringView address);
// The page call for Go. Only the exact mode "open" plays; anything else adds. The address
// reaches the page character for character.
QString openUrlScript(QStringView mode, QStringView address);

} // namespace lyravo

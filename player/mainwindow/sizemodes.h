#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace lyravo {

class frmMain;

// The mini player's window for a play mode on a screen of the given size, in twips; none
// for a play mode without a mini player layout. The comparison ignores case.
std::optional<QRect> miniPlayerGeometry(const QString& playmode, QSize screen);

// Commands of the page.
void fullscreen(frmMain& main, const QString& argument);
void leaveReducedShape(frmMain& main, const QString& argument);

} // namespace lyravo

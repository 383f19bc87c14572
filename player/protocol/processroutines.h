#pragma once

#include <QString>
#include <QtGlobal>

namespace lyravo {

class Processes;

// The id of the first process, in the order Processes::list() gives, whose executable name
// equals `name` without regard to case; 0 when none does. `name` is a bare file name.
qint64 FindProcessByName(Processes& processes, const QString& name);
// Ends the process FindProcessByName finds and returns true, without looking at whether
// ending it worked; false when no process has that name.
bool KillProcessByName(Processes& processes, const QString& name);

} // namespace lyravo

#pragma once

#include <QString>

namespace lyravo {

class Shell;

// A web address: scheme "http" or "https" (any letter case) and a host. Files, scripts and
// bare paths are not.
bool isWebAddress(const QString& address);
// Opens the address in the user's browser when it is a web address; anything else is dropped.
void openWebAddress(Shell& shell, const QString& address);

} // namespace lyravo

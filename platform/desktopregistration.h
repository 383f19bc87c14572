#pragma once

#include <QString>

namespace lyravo {

// The desktop's own registration of URL schemes, in the XDG desktop-entry and
// MIME-association files: a desktop entry in $XDG_DATA_HOME/applications whose MimeType is
// x-scheme-handler/<scheme> and whose Exec runs the handler with the link, and the default
// association in $XDG_CONFIG_HOME/mimeapps.list. Other content of mimeapps.list stays as it was.
class DesktopRegistration {
public:
    // False, writing nothing, for a scheme or handler file name of other than plain characters.
    bool registerSchemeHandler(const QString& scheme, const QString& handlerProgram);
};

// The value of a desktop entry's Exec key that runs `program`: quoted as an Exec argument
// where it holds a reserved character, then with the key file's escapes. Field codes (" %u")
// go after it.
QString desktopExecValue(const QString& program);

} // namespace lyravo

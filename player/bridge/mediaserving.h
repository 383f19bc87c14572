#pragma once

#include <QString>

class QUrl;

namespace lyravo {

class Forms;

// The file a media request names, when the main window has granted it to the page that asks;
// the empty text otherwise, and once the player is closing (no window is made for it).
QString handedOverFile(Forms& forms, const QUrl& url, const QUrl& initiator);

// Serves the files the player handed to its page through the private media scheme of the
// shared web profile, for as long as `forms` lives. The scheme itself must have been
// registered before the application object was made (registerMediaScheme).
void serveHandedOverMedia(Forms& forms);

} // namespace lyravo

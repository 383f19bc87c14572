#pragma once

namespace lyravo {

class Forms;

// Serves the files the player handed to its page through the private media scheme of the
// shared web profile, for as long as `forms` lives. The scheme itself must have been
// registered before the application object was made (registerMediaScheme).
void serveHandedOverMedia(Forms& forms);

} // namespace lyravo

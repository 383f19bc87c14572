#pragma once

#include <QString>

namespace lyravo {

class Browser;

// What the host gives only to its own pages (the user's secrets, the power to run commands)
// goes only to a top document below their base (the player server, the web site): the host
// looks at the shown address first, and the document checks its origin again as the call
// runs, so that a navigation in between cannot hand it to a foreign document.

// True when the browser shows a document below `base`.
bool showsDocumentBelow(Browser& browser, const QString& base);
// Runs `script` in the browser's page when it shows a document below `base`, and only in a
// document of that base's origin. False when the shown document is not one of `base`.
bool runInDocumentBelow(Browser& browser, const QString& base, const QString& script);

} // namespace lyravo

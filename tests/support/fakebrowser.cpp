/*
 * Logs a navigation and makes its address the current location at once, raising no event.
 */
#include "tests/support/fakebrowser.h"

namespace lyravo::test {

void FakeBrowser::navigate(const QString& url, const QString& headers) {
    navigations.append({url, headers});
    location = url;
}

} // namespace lyravo::test

/*
 * Picks the Qt platform from environment variables and writes it to QT_QPA_PLATFORM, which Qt
 * reads when the application object is created.
 */
#include "common/platformchoice.h"

#include <QGuiApplication>
#include <QtGlobal>

namespace lyravo {
namespace {

bool isWaylandSession(const DisplayEnvironment& environment) {
    return !environment.waylandDisplay.isEmpty() || environment.sessionType == "wayland";
}

} // namespace

DisplayEnvironment currentDisplayEnvironment() {
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"),
            qgetenv("XDG_SESSION_TYPE")};
}

QByteArray chosenPlatform(const DisplayEnvironment& environment) {
    if (!environment.qpaPlatform.isEmpty())
        return environment.qpaPlatform;
    // With WAYLAND_DISPLAY=wayland-0 and DISPLAY=:0 the result is "xcb"; with DISPLAY empty it is
    // empty too.
    if (isWaylandSession(environment) && !environment.display.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}

void choosePlatform() {
    const DisplayEnvironment environment = currentDisplayEnvironment();
    const QByteArray platform = chosenPlatform(environment);
    // Leaves the variable alone when there is no choice or the user's own came back.
    if (!platform.isEmpty() && platform != environment.qpaPlatform)
        qputenv("QT_QPA_PLATFORM", platform);
}

bool windowSystemPlacesWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace lyravo

#pragma once

#include <QLoggingCategory>

// The player's diagnostics, one category per subsystem. Warnings (something refused or
// failed) are on by default; the rest is switched on with QT_LOGGING_RULES, e.g.
// QT_LOGGING_RULES="lyravo.bridge.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcStartup)     // lyravo.startup: splash, settings, start page
Q_DECLARE_LOGGING_CATEGORY(lcMainWindow)  // lyravo.mainwindow: page initialisation, navigation
Q_DECLARE_LOGGING_CATEGORY(lcBridge)      // lyravo.bridge: page commands, local media, skins
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)    // lyravo.protocol: lyravo: links, hand-off
Q_DECLARE_LOGGING_CATEGORY(lcChrome)      // lyravo.chrome: skin pictures and installation
Q_DECLARE_LOGGING_CATEGORY(lcWindows)     // lyravo.windows: companion and small windows
Q_DECLARE_LOGGING_CATEGORY(lcUpdateCheck) // lyravo.updatecheck: the player's update check

/*
 * Defines the logging category objects that the header declares; a category declared there but not
 * defined here fails to link once used.
 */
#include "player/logging.h"

Q_LOGGING_CATEGORY(lcStartup, "lyravo.startup", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMainWindow, "lyravo.mainwindow", QtWarningMsg)
Q_LOGGING_CATEGORY(lcBridge, "lyravo.bridge", QtWarningMsg)
Q_LOGGING_CATEGORY(lcProtocol, "lyravo.protocol", QtWarningMsg)
Q_LOGGING_CATEGORY(lcChrome, "lyravo.chrome", QtWarningMsg)
Q_LOGGING_CATEGORY(lcWindows, "lyravo.windows", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUpdateCheck, "lyravo.updatecheck", QtWarningMsg)

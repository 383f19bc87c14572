#pragma once

#include "commandline.h"

namespace lyravo::server {

// Serves until SIGTERM or SIGINT; returns the process exit code.
int runServer(const Options& options);

// Parses argv, reports bad options, and runs the server; returns the exit code.
int runFromCommandLine(int argc, char** argv);

} // namespace lyravo::server

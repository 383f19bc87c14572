/*
 * Hands the arguments to the server and returns its exit code.
 */
#include "lyravoserver.h"

int main(int argc, char** argv) {
    return lyravo::server::runFromCommandLine(argc, argv);
}

#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test with CTest.
#   scripts/test.sh [ctest options...]     e.g. scripts/test.sh -LE "webengine|e2e"
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LYRAVO_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
# Tests run without a display; each test sets the offscreen platform for itself too.
export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --timeout 300 "$@"

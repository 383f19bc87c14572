#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test with CTest; then builds the fuzz targets
# (clang, build-fuzz/) and runs each for about 20 s over its seed corpus (LYRAVO_FUZZ_SMOKE=0
# leaves that out).
#   scripts/test.sh [ctest options...]     e.g. scripts/test.sh -LE "webengine|e2e"
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LYRAVO_BUILD_DIR:-$root/build}

"$root/scripts/setup.sh"
# Tests run without a display; each test sets the offscreen platform for itself too.
export QT_QPA_PLATFORM=offscreen
cd "$build"
status=0
ctest --output-on-failure --timeout 300 "$@" || status=$?

if [[ ${LYRAVO_FUZZ_SMOKE:-1} != 0 ]]; then
    "$root/scripts/fuzz.sh" build
    ctest --test-dir "${LYRAVO_FUZZ_BUILD_DIR:-$root/build-fuzz}" --output-on-failure \
        --timeout 120 -L fuzz || status=$?
fi
exit "$status"

#!/usr/bin/env bash
# Sets up what is missing, installs a complete program folder into out/Lyravo, starts the
# reference server on loopback and starts the player against it.
# With a display the player runs until it is closed. Without one it runs under xvfb-run
# for $LYRAVO_RUN_SECONDS seconds (default 25) and leaves a screenshot in out/.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LYRAVO_BUILD_DIR:-$root/build}
out=$root/out
program=$out/Lyravo
port=8470

headless=0
[[ -n ${DISPLAY:-} || -n ${WAYLAND_DISPLAY:-} ]] || headless=1
extra=(fonts-dejavu-core)
((headless)) && extra+=(xvfb xauth imagemagick)
"$root/scripts/setup.sh" "${extra[@]}"
cmake --install "$build" --prefix "$program" >/dev/null
echo "run: program folder $program"

# The web engine's sandbox refuses to run as root; only then is it turned off.
if ((EUID == 0)); then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# The player places and shapes its own windows, which needs X11 (XWayland on Wayland).
export QT_QPA_PLATFORM=xcb

mkdir -p "$out"
"$program/lyravo-server" --port "$port" --log "$out/server.log" >"$out/server.out" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
    grep -q listening "$out/server.out" 2>/dev/null && break
    if ! kill -0 "$server" 2>/dev/null; then
        echo "run: lyravo-server did not start:" >&2
        cat "$out/server.out" >&2
        exit 1
    fi
    sleep 0.1
done
echo "run: reference server on http://127.0.0.1:$port (requests in $out/server.log)"

if ((headless)); then
    seconds=${LYRAVO_RUN_SECONDS:-25}
    shot=$out/screenshot.png
    echo "run: no display; running the player under xvfb-run for $seconds s"
    xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
        "$1/lyravo" & player=$!
        sleep "$2"
        import -window root "$3"
        kill "$player" 2>/dev/null
        wait "$player" 2>/dev/null || true
    ' run "$program" "$seconds" "$shot"
    echo "run: screenshot saved to $shot"
else
    "$program/lyravo"
fi

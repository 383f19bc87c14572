#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages) when it is missing, then configures
# and builds the project into build/ (or $LYRAVO_BUILD_DIR).
#   scripts/setup.sh [extra Debian packages...]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LYRAVO_BUILD_DIR:-$root/build}

packages=(
    cmake g++ make pkg-config ca-certificates git clang-format
    qt6-base-dev qt6-declarative-dev qt6-webengine-dev qt6-multimedia-dev libgl-dev
    libcurl4-openssl-dev libsodium-dev libcpp-httplib-dev
    qt6-svg-dev libarchive-dev libbenchmark-dev libxcb1-dev
    libmagick++-dev ffmpeg
    xvfb xauth minisign unzip
    weston qt6-wayland xdotool
    clang libclang-rt-14-dev
    dbus playerctl desktop-file-utils
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ $status == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo=()
    if ((EUID != 0)); then sudo=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)"

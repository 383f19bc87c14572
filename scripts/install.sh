#!/usr/bin/env bash
# Installs a per-user copy of the player: the program folder (default
# ~/.local/share/lyravo), the link ~/.local/bin/lyravo, the launcher entry "Lyravo Player" and
# its icons; then refreshes the desktop's caches where their tools exist. Builds first what
# it installs (a new build folder without the tests). An install over an earlier one keeps
# the user's settings, playlists, favourites and skins; the user owns every file, so the
# updater can update them.
#   scripts/install.sh [--prefix DIR] [--no-build]
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LYRAVO_BUILD_DIR:-$root/build}
data=${XDG_DATA_HOME:-$HOME/.local/share}
bin=$HOME/.local/bin
prefix=$data/lyravo
do_build=1

usage() { echo "usage: scripts/install.sh [--prefix DIR] [--no-build]" >&2; exit 2; }
while (($#)); do
    case $1 in
    --prefix) (($# >= 2)) || usage; prefix=$2; shift 2 ;;
    --prefix=*) prefix=${1#--prefix=}; shift ;;
    --no-build) do_build=0; shift ;;
    *) usage ;;
    esac
done
[[ -n $prefix ]] || usage
[[ $prefix == /* ]] || prefix=$PWD/$prefix
if [[ $prefix == *$'\n'* ]]; then
    echo "install: a folder name with a line break cannot go into a launcher entry" >&2
    exit 1
fi

# Only an empty folder or a program folder (an earlier install, or the user's files an
# uninstall left) is written into: the folder becomes the player's.
is_program_folder() {
    [[ -f $1/lyravo || -f $1/.lyravo-installed || -f $1/settings.lyv ]]
}
if [[ -d $prefix && -n $(ls -A "$prefix") ]] && ! is_program_folder "$prefix"; then
    echo "install: $prefix holds other files and no player; choose another --prefix" >&2
    exit 1
fi
link=$bin/lyravo
if [[ -e $link && ! -L $link ]]; then
    echo "install: $link is a file of its own, not a link; it is left alone" >&2
    exit 1
fi

if ((do_build)); then
    # A new build folder leaves the tests out; where the build's packages are missing,
    # scripts/setup.sh installs them and builds.
    if [[ ! -f $build/CMakeCache.txt ]] &&
        ! cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DLYRAVO_BUILD_TESTS=OFF >/dev/null; then
        LYRAVO_BUILD_DIR=$build "$root/scripts/setup.sh"
    fi
    # What `cmake --install` copies, and the tool that writes the launcher entry: the tests
    # and benchmarks are not built for an install.
    cmake --build "$build" --parallel "$(nproc)" --target lyravo_installable
fi
if [[ ! -x $build/program/lyravo || ! -x $build/tools/lyravo-launcherentry ]]; then
    echo "install: no built player in $build; run without --no-build" >&2
    exit 1
fi

# The files put into the program folder, one a line, for the uninstaller: whatever else the
# folder comes to hold is the user's.
manifest=$prefix/.lyravo-installed
cmake --install "$build" --prefix "$prefix" >/dev/null
# cmake --install lists what it installed in the build's install_manifest.txt, one a line.
{ cat "$build/install_manifest.txt"; echo; } | sed '/^$/d' >"$manifest.new"
mv -f "$manifest.new" "$manifest"
echo "install: program folder $prefix"

mkdir -p "$bin"
ln -sfn "$prefix/lyravo" "$link"
echo "install: $link"

applications=$data/applications
entry=$applications/lyravo.desktop
mkdir -p "$applications"
# The Exec line is quoted by the build's tool, as the player quotes its scheme handler's.
"$build/tools/lyravo-launcherentry" "$prefix/share/applications/lyravo.desktop" \
    "$prefix/lyravo" >"$entry.new"
mv -f "$entry.new" "$entry"
echo "install: launcher entry $entry"

icons=$data/icons/hicolor
(cd "$prefix/share/icons/hicolor" && find . -name 'lyravo.*' -type f) | while IFS= read -r icon; do
    mkdir -p "$icons/$(dirname "$icon")"
    cp -f "$prefix/share/icons/hicolor/$icon" "$icons/$icon"
done
echo "install: icons in $icons"

if command -v update-desktop-database >/dev/null; then
    update-desktop-database -q "$applications" || true
fi
if command -v gtk-update-icon-cache >/dev/null && [[ -f $icons/index.theme ]]; then
    gtk-update-icon-cache -q -t -f "$icons" || true
fi
if command -v xdg-desktop-menu >/dev/null; then
    xdg-desktop-menu forceupdate >/dev/null 2>&1 || true
fi

case ":$PATH:" in
*":$bin:"*) ;;
*) echo "install: $bin is not on your PATH; start the player from the menu or as $link" ;;
esac

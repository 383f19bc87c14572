#!/usr/bin/env bash
# Removes a per-user install made by scripts/install.sh: the files it put into the program
# folder (listed in its .lyravo-installed), the link ~/.local/bin/lyravo, the launcher entry
# and the icons. The user's own files stay (settings.lyv, "My Lyravo Playlists", the
# favourites, skins and plug-ins of their own, the encoder's output) unless --all is given,
# which removes the whole program folder.
#   scripts/uninstall.sh [--prefix DIR] [--all]
set -euo pipefail

data=${XDG_DATA_HOME:-$HOME/.local/share}
bin=$HOME/.local/bin
link=$bin/lyravo
prefix=
all=0

usage() { echo "usage: scripts/uninstall.sh [--prefix DIR] [--all]" >&2; exit 2; }
while (($#)); do
    case $1 in
    --prefix) (($# >= 2)) || usage; prefix=$2; shift 2 ;;
    --prefix=*) prefix=${1#--prefix=}; shift ;;
    --all) all=1; shift ;;
    *) usage ;;
    esac
done
# The folder the link points into, else the default.
if [[ -z $prefix && -L $link ]]; then
    prefix=$(dirname "$(readlink "$link")")
fi
prefix=${prefix:-$data/lyravo}
[[ $prefix == /* ]] || prefix=$PWD/$prefix
manifest=$prefix/.lyravo-installed

if [[ -d $prefix ]]; then
    if [[ ! -f $manifest ]]; then
        echo "uninstall: $prefix was not installed by scripts/install.sh; nothing removed" >&2
        exit 1
    fi
    if ((all)); then
        rm -rf -- "$prefix"
        echo "uninstall: removed $prefix"
    else
        while IFS= read -r file; do
            # Only files below the program folder; the settings are the user's from the
            # first start on.
            [[ $file == "$prefix"/* && $file != "$prefix/settings.lyv" ]] || continue
            if [[ -f $file || -L $file ]]; then rm -f -- "$file"; fi
        done <"$manifest"
        rm -f -- "$manifest"
        find "$prefix" -depth -type d -empty -delete
        if [[ -d $prefix ]]; then
            echo "uninstall: your own files stay in $prefix (--all removes them)"
        fi
    fi
fi

if [[ -L $link && $(readlink "$link") == "$prefix/lyravo" ]]; then
    rm -f -- "$link"
fi
rm -f -- "$data/applications/lyravo.desktop"
if [[ -d $data/icons/hicolor ]]; then
    find "$data/icons/hicolor" -path '*/apps/lyravo.*' -type f -delete
fi
if command -v update-desktop-database >/dev/null && [[ -d $data/applications ]]; then
    update-desktop-database -q "$data/applications" || true
fi
echo "uninstall: done"

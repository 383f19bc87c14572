#!/usr/bin/env bash
# Builds the fuzz targets when needed (clang, into build-fuzz/ or $LYRAVO_FUZZ_BUILD_DIR) and
# runs one of them on a writable copy of its seed corpus, kept in the build folder between runs.
#   scripts/fuzz.sh TARGET [seconds] [libFuzzer options...]   e.g. scripts/fuzz.sh inifile 600
#   scripts/fuzz.sh build                                    builds every target
#   scripts/fuzz.sh list                                     names the targets
# seconds defaults to 60; 0 runs until stopped. Crashing inputs are written to
# build-fuzz/fuzz/TARGET-crash-*; tests/fuzz/README.md says what to do with them.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${LYRAVO_FUZZ_BUILD_DIR:-$root/build-fuzz}
fuzz=$root/tests/fuzz

usage() {
    sed -n '2,8p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
}

targets() {
    for corpus in "$fuzz"/corpus/*/; do basename "$corpus"; done
}

configure() {
    if [[ ! -f $build/CMakeCache.txt ]]; then
        cmake -S "$root" -B "$build" -DLYRAVO_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    fi
}

(($# >= 1)) || usage
case $1 in
list)
    targets
    exit 0
    ;;
build)
    configure
    cmake --build "$build" --parallel "$(nproc)"
    exit 0
    ;;
-*) usage ;;
esac

target=$1
seconds=${2:-60}
shift $(($# >= 2 ? 2 : 1))
[[ -d $fuzz/corpus/$target ]] || {
    echo "fuzz: no target \"$target\"; the targets: $(targets | tr '\n' ' ')" >&2
    exit 2
}

configure
cmake --build "$build" --target "fuzz_$target" --parallel "$(nproc)"

# Short allocation stacks, no fill of new blocks and a small quarantine about double the
# executions per second; set ASAN_OPTIONS to have the full reports of a crash.
export ASAN_OPTIONS=${ASAN_OPTIONS:-malloc_context_size=5:max_malloc_fill_size=0:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

work=$build/fuzz-work/$target
mkdir -p "$work"
cp -n "$fuzz/corpus/$target"/* "$work"/ 2>/dev/null || true
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$build/fuzz/$target-")
[[ -f $fuzz/$target.dict ]] && options+=(-dict="$fuzz/$target.dict")
exec "$build/fuzz/fuzz_$target" "${options[@]}" "$@" "$work"

#!/bin/bash
# Tavrel's one entry point on Linux, a thin front over tools/provision.sh,
# CMake's presets and CTest's (CMakePresets.json):
#   ./dev.sh run     install what is missing, build, open Tavrel (your own Wine prefix)
#   ./dev.sh test    the same set-up, then every test in one CTest run; ./dev.sh test -R NAME
#                    runs only the entries whose names match, with their fixtures (any CTest arguments)
#   ./dev.sh bench   the same set-up, then the benchmarks (or those named: Store, Window, Save, Follow)
#   ./dev.sh build   install what is missing and build
#   ./dev.sh build-clang, build-i686   the Clang build, the 32-bit build (nothing installed)
#   ./dev.sh release build in fresh folders and write dist/Tavrel-<version>-win64.zip and -win32.zip
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$ROOT"  # where the presets are
# The presets' folders; ./dev.sh run and bench take another through TAVREL_BUILD.
BUILD=${TAVREL_BUILD:-$ROOT/build}
CLANG_BUILD=$ROOT/build-clang
I686_BUILD=$ROOT/build-i686

say() { echo "dev.sh: $*" >&2; }

# configure PRESET FOLDER [cmake options]: the folder is configured again
# from scratch when the toolchain files, the presets or the options changed
# since it was last configured (CMake keeps the toolchain of its first run).
# The stamp is written only once a configure has succeeded.
configure() {
    local preset=$1 folder=$2 stamp
    shift 2
    stamp=$( { cat "$ROOT"/cmake/*.cmake "$ROOT/CMakePresets.json"; echo "$preset $*"; } | sha256sum | cut -d' ' -f1)
    [[ -f $folder/CMakeCache.txt && "$(cat "$folder/.tavrel-configured" 2>/dev/null)" == "$stamp" ]] && return 0
    rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles" "$folder/.tavrel-configured"
    cmake --preset "$preset" -B "$folder" "$@" >/dev/null || { say "configuring $folder failed"; return 1; }
    echo "$stamp" >"$folder/.tavrel-configured"
}

# build PRESET FOLDER [TARGET...]: configures, then builds. Progress lines
# are dropped; the compiler's messages stay, and a failed build fails.
build() {
    local preset=$1 folder=$2
    shift 2
    configure "$preset" "$folder" || return 1
    local targets=()
    (($# == 0)) || targets=(--target "$@")
    cmake --build "$folder" "${targets[@]}" --parallel "$(nproc)" -- --no-print-directory 2>&1 | sed -u '/^\[/d' ||
        { say "the build in $folder failed"; return 1; }
}
build_gcc() { "$ROOT/tools/provision.sh" && build gcc "$BUILD"; }
build_clang() { build clang "$CLANG_BUILD"; }
build_i686() { build i686 "$I686_BUILD" Tavrel TypedUrlStoreTest StdcallCalledAsCdecl; }

# A private X display for the run and the bench, unless one is given;
# stopped on exit.
XVFB_PID=
ensure_display() {
    [[ -z ${DISPLAY:-} ]] || return 0
    local started name
    started=$("$ROOT/tools/start-display.sh") || return 1
    read -r name XVFB_PID <<<"$started"
    export DISPLAY=$name
    trap 'kill $XVFB_PID 2>/dev/null || true' EXIT
}


# report LOG JUNIT: the run's summary and CTest's times by label, what was
# skipped or retried, and each failed entry with the end of its output (or,
# when the run stopped before its tests, the end of its log).
report() {
    local log=$1 junit=$2
    grep -sE '^[0-9]+% tests passed' "$log" | sed 's/^/dev.sh: /' >&2 || true
    sed -n '/^Label Time Summary:/,/^$/p; /^Total Test time/p' "$log" >&2
    sed -nE 's/^.*Test +#[0-9]+: ([^ ]+) .*\*\*\*Skipped.*/dev.sh: skipped \1/p' "$log" >&2
    [[ ! -s $junit ]] || "$ROOT/tools/junit-retries.sh" "$junit" >&2
    grep -qsE '^100% tests passed' "$log" && return 0
    say "the tests failed; the log is $log"
    if [[ -s $junit ]]; then
        "$ROOT/tools/junit-failures.sh" "$junit" >&2
    else
        tail -n 40 "$log" >&2
    fi
    return 1
}

# Every lane that was started, by its lock: its prefix may be yet to be
# made, its display already up.
stop_lanes() {
    local folder lock lane
    for folder in "$BUILD" "$CLANG_BUILD"; do
        for lock in "$folder"/wineprefix-*.lock; do
            [[ -f $lock ]] || continue
            lane=$(basename "$lock" .lock)
            TAVREL_LANE=${lane#wineprefix-} "$ROOT/tools/wine-prefix.sh" stop "$folder" 2>/dev/null || true
        done
        [[ ! -d $folder ]] || "$ROOT/tools/wine-prefix.sh" stop "$folder" 2>/dev/null || true
    done
}

# Every test in one CTest run (the preset all): the GCC build's lanes, the
# 32-bit and the Clang builds with theirs, and the checks; CTest arguments
# narrow it (-R NAME, with the fixtures that it needs).
run_tests() {
    local status=0 log=$BUILD/ctest-all.log
    "$ROOT/tools/provision.sh" && "$ROOT/tools/provision.sh" x86 && "$ROOT/tools/provision.sh" locale || return 1
    trap stop_lanes EXIT
    build gcc "$BUILD" || return 1
    rm -f "$BUILD/ctest-all.xml"
    # As many entries at a time per core as the build says (TAVREL_ENTRIES_PER_CORE).
    local per_core
    per_core=$(sed -n 's/^TAVREL_ENTRIES_PER_CORE:STRING=//p' "$BUILD/CMakeCache.txt")
    ctest --preset all --parallel $((${per_core:?} * $(nproc))) "$@" >"$log" 2>&1 || status=$?
    report "$log" "$BUILD/ctest-all.xml" || status=1
    if grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; then
        say "32-bit programs ran under qemu-user: the save dialog and StatesFollowTheMarksAndTheSelection are skipped"
    else
        say "32-bit programs ran natively: every case"
    fi
    stop_lanes
    trap - EXIT
    return $status
}

# Every benchmark, or the ones named: ./dev.sh bench Store Save Follow
run_bench() {
    build_gcc
    ensure_display
    trap '"$ROOT/tools/wine-prefix.sh" stop "$BUILD"; [[ -z $XVFB_PID ]] || kill $XVFB_PID' EXIT
    local names=("$@") name
    ((${#names[@]})) || names=(Store Window Save Follow)
    for name in "${names[@]}"; do
        "$ROOT/tools/wine-run.sh" "$BUILD" "$BUILD/bench/${name}Bench.exe"
    done
}

# With a display, Tavrel opens on it and the command returns when the user
# closes it; without one, on a private Xvfb, of which a screenshot is saved.
run_program() {
    local mode=
    [[ -n ${DISPLAY:-} ]] || mode=screenshot
    build_gcc
    ensure_display
    local exe=$BUILD/src/Tavrel.exe
    [[ -f $exe ]] || { say "the build made no $exe"; return 1; }
    "$ROOT/tools/run-in-user-prefix.sh" "$exe" $mode
}

case ${1:-} in
    test) shift; run_tests "$@" ;;
    bench) shift; run_bench "$@" ;;
    run) run_program ;;
    build) build_gcc && stop_lanes ;;  # the build lists the test programs in a lane's prefix
    build-clang) build_clang ;;
    build-i686) build_i686 ;;
    release) "$ROOT/tools/provision.sh" && "$ROOT/tools/release.sh" "$ROOT" ;;
    *) echo "usage: $0 run|test [CTest arguments]|bench [Store|Window|Save|Follow]...|build|build-clang|build-i686|release" >&2
       exit 2 ;;
esac

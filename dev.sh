#!/bin/bash
# Tavrel's one entry point on Linux, a thin front over tools/provision.sh,
# CMake's presets and CTest's (CMakePresets.json):
#   ./dev.sh run     install what is missing, build, open Tavrel (your own Wine prefix)
#   ./dev.sh test    the same set-up, then every test; ./dev.sh test -R NAME runs only
#                    the GCC lanes' entries whose names match (any CTest arguments)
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
X86_LANES=$BUILD/tests/x86  # the 32-bit lanes' entries, run in a folder of their own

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
build_i686() { build i686 "$I686_BUILD" Tavrel TypedUrlStoreTest; }
# The GCC build and, side by side with it, Wine's making of the prefixes
# that the lanes' are copied from, and on a machine of many cores the 32-bit
# and the Clang builds (else they are made beside the lanes, see there).
build_all() {
    local i686= clang= lanes status=0
    configure gcc "$BUILD" || return 1
    boot_lanes >"$BUILD/boot.log" 2>&1 &
    lanes=$!
    if builds_ahead; then
        build_i686 &
        i686=$!
        build_clang &
        clang=$!
    fi
    build gcc "$BUILD" || status=1
    [[ -z $i686 ]] || wait $i686 || status=1
    [[ -z $clang ]] || wait $clang || status=1
    wait $lanes
    return $status
}
# Measured: on 8 cores the builds ahead of the lanes gave a clean clone's run
# of 202 s, beside them 228 s; on 2 cores ahead 615 s (with one entry per
# core then), beside 560 s at a lower priority and 482 s at the lanes' own.
builds_ahead() { (($(nproc) >= 4)); }
# What the GCC build's lanes' prefixes are copied from, one per code page,
# which needs nothing built, and on a machine of many cores the Clang
# build's too, whose lanes then follow its build at once: each lane's
# fixture copies and starts its own, and makes what this could not
# (BUILD/boot.log says why). The 32-bit lanes' prefixes are made by Wine
# each, with 32-bit Wine, which is installed beside the lanes.
boot_lanes() {
    local folders=("$BUILD") folder code_page
    ! builds_ahead || folders+=("$CLANG_BUILD")
    for folder in "${folders[@]}"; do
        mkdir -p "$folder"
        for code_page in cp1252 cp936; do
            TAVREL_LANE=$code_page "$ROOT/tools/wine-prefix.sh" boot "$folder" &
        done
    done
    wait
}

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

# CTest entries run per core at a time: an entry waits on the program's
# windows and timers more than it computes (on two cores the GCC lanes took
# 274 s one entry per core, 143 s two).
PER_CORE=2

# Stage times, printed at the end of a test run.
STAGES=()
note_stage() {  # note_stage NAME SECONDS STATUS
    STAGES+=("$(printf '%-52s %4d s%s' "$1" "$2" "$( (($3 == 0)) || echo '  FAILED')")")
}
timed() {  # timed NAME COMMAND...: runs it and notes how long it took
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    note_stage "$name" $((SECONDS - start)) $status
    return $status
}

# run_preset NAME PRESET FOLDER PER_CORE [CTest arguments]: one test
# preset's run, PER_CORE entries per core at a time (a number the presets
# cannot say). Its output
# goes to FOLDER/ctest-NAME.log, its results to FOLDER/ctest-NAME.xml (JUnit,
# which the preset names), its time and status to FOLDER/ctest-NAME.result.
run_preset() {
    local name=$1 preset=$2 folder=$3 per_core=$4 start=$SECONDS status=0
    shift 4
    rm -f "$folder/ctest-$name.xml"
    ctest --preset "$preset" --parallel $((per_core * $(nproc))) "$@" >"$folder/ctest-$name.log" 2>&1 || status=$?
    echo "$((SECONDS - start)) $status" >"$folder/ctest-$name.result"
    return $status
}

# report NAME FOLDER: a finished run as a stage, its summary, and what failed:
# each failed entry of the JUnit results with the end of its output, or,
# when the run stopped before its tests, the end of its log.
report() {
    local name=$1 folder=$2 seconds status
    read -r seconds status <"$folder/ctest-$name.result"
    note_stage "tests $name" "$seconds" "$status"
    grep -sE '^[0-9]+% tests passed' "$folder/ctest-$name.log" | sed "s/^/dev.sh: $name: /" >&2 || true
    # A skipped entry says why in its output, in the log.
    sed -nE "s/^.*Test +#[0-9]+: ([^ ]+) .*\*\*\*Skipped.*/dev.sh: $name: skipped \1/p" "$folder/ctest-$name.log" >&2
    [[ ! -s $folder/ctest-$name.xml ]] || "$ROOT/tools/junit-retries.sh" "$folder/ctest-$name.xml" >&2
    ((status == 0)) && return 0
    say "$name failed; its log is $folder/ctest-$name.log"
    if [[ -s $folder/ctest-$name.xml ]]; then
        "$ROOT/tools/junit-failures.sh" "$folder/ctest-$name.xml" >&2
    else
        tail -n 40 "$folder/ctest-$name.log" >&2
    fi
    return 1
}

# What runs beside the GCC lanes, each step noted in BUILD/beside.times and
# its output in BUILD/beside.log: 32-bit Wine (which only the 32-bit lanes
# use) and the 32-bit build side by side, then the 32-bit lanes; the Clang
# build, then its prefixes made and its tests listed ahead of its run;
# ./dev.sh run as a newcomer; and once all three builds are there, the
# checks of the exes. All at a lower priority than the lanes, except, on a
# machine of few cores, the builds and the checks, there the longest strand
# while the lanes' entries leave cores idle; the 32-bit lanes always so (at
# the normal priority their emulator's crash under load came in two of four
# clean clones' runs). On a machine of many cores both builds are made
# before the lanes and only checked here.
noted() {  # noted NAME COMMAND...
    local name=$1 start=$SECONDS status=0
    shift
    "$@" >>"$BUILD/beside.log" 2>&1 || status=$?
    printf '%s\t%d\t%d\n' "$name" $((SECONDS - start)) $status >>"$BUILD/beside.times"
    return $status
}
# 32-bit Wine (which only the 32-bit lanes use) and the 32-bit build, side by side.
x86_ready() {
    local wine32 status=0
    noted "32-bit Wine" "$ROOT/tools/provision.sh" x86 &  # the build needs none of it
    wine32=$!
    noted "build GCC i686" build_i686 || status=1
    wait $wine32 || status=1
    return $status
}
# Under qemu-user one entry per core, as they were measured there (the
# emulator's crash comes under load).
x86_lanes() {
    local per_core=$PER_CORE
    x86_runs >"$X86_LANES/x86-lanes-run.txt"
    ! under_qemu || per_core=1
    run_preset x86 x86 "$X86_LANES" $per_core || true
    cat "$X86_LANES/x86-lanes-run.txt" >>"$X86_LANES/ctest-x86.log"  # which way they ran
}
# How the 32-bit lanes run their program, as the kernel hands it over now.
under_qemu() { grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386; }
x86_runs() {
    if under_qemu; then
        echo "32-bit programs run under qemu-user: the save dialog and StatesFollowTheMarksAndTheSelection are skipped"
    else
        echo "32-bit programs run natively: every case"
    fi
}
# The Clang build's prefixes made, both code pages' side by side, and its
# tests listed ahead of its run.
clang_ahead() {
    local lane status=0
    for lane in cp1252 cp936; do
        TAVREL_LANE=$lane "$ROOT/tools/wine-prefix.sh" ensure "$CLANG_BUILD" &
    done
    for lane in cp1252 cp936; do
        wait -n || status=1
    done
    ((status == 0)) && list_tests clang "$CLANG_BUILD"
}
lower_priority() { renice -n 10 -p "$BASHPID" >/dev/null; }
# The 32-bit lanes start once their build and Wine are there, the Clang
# build's prefixes once its build is, and the checks of the exes once all
# three builds are.
beside_the_lanes() {
    : >"$BUILD/beside.times"
    : >"$BUILD/beside.log"
    local status=0 x86_made clang_made headless x86= clang=
    (lower_priority; noted "./dev.sh run without a display" "$ROOT/tools/check-headless-run.sh" "$BUILD") &
    headless=$!
    x86_ready &
    x86_made=$!
    noted "build Clang x86-64" build_clang &
    clang_made=$!
    if wait $x86_made; then
        (lower_priority; x86_lanes) &
        x86=$!
    else
        status=1
    fi
    if wait $clang_made; then
        (lower_priority; noted "Clang build's prefixes and listing" clang_ahead) &
        clang=$!
    else
        status=1
    fi
    if ((status == 0)); then
        noted "reproducible, hardened, imports, layers" "$ROOT/tools/check-builds.sh" "$ROOT" || status=1
    fi
    wait $headless || status=1
    [[ -z $clang ]] || wait $clang || status=1
    [[ -z $x86 ]] || wait $x86 || status=1
    return $status
}

# list_programs FOLDER: lists, side by side, each test program whose tests
# CTest lists in FOLDER, one after another, as it reads the folder's
# entries; tools/wine-run.sh keeps each list for CTest. A listing that fails
# here is CTest's to report, when it lists that program again.
list_programs() {
    local folder=$1 exe
    while read -r exe; do
        (cd "$(dirname "$exe")" && "$ROOT/tools/wine-run.sh" "$folder" "$exe" --gtest_list_tests) >/dev/null 2>&1 &
    done < <(find "$folder" -name '*_include.cmake' -exec sed -n 's/.*TEST_EXECUTABLE \[==\[\(.*\)\]==\]/\1/p' {} + | sort -u)
    wait
}
list_tests() {  # list_tests PRESET FOLDER
    list_programs "$2"
    ctest --preset "$1" -N >/dev/null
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

# Every test: the GCC build's lanes, beside them the rest, then the Clang
# build's lanes. CTest arguments narrow the run to the GCC lanes' entries
# that they select.
run_tests() {
    local status=0
    timed "install what is missing" "$ROOT/tools/provision.sh" || return 1
    timed "locale zh_CN.UTF-8" "$ROOT/tools/provision.sh" locale || return 1
    trap stop_lanes EXIT
    if (($# > 0)); then
        timed "build GCC x86-64" build gcc "$BUILD" || return 1
    else
        local builds="GCC x86-64"
        ! builds_ahead || builds="GCC x86-64, i686 and Clang"
        timed "build $builds, the lanes' prefixes" build_all || return 1
    fi
    # Listed once, before two runs would list (and write the lists) together.
    timed "list the tests" list_tests gcc "$BUILD" || return 1
    if (($# > 0)); then
        run_preset gcc gcc "$BUILD" $PER_CORE "$@" || true
        report gcc "$BUILD" || status=1
    else
        (! builds_ahead || lower_priority; beside_the_lanes) &
        local beside=$! beside_status=0
        run_preset gcc gcc "$BUILD" $PER_CORE || true
        report gcc "$BUILD" || status=1
        wait $beside || beside_status=$?
        local name seconds result
        while IFS=$'\t' read -r name seconds result; do
            note_stage "$name (beside)" "$seconds" "$result"
        done <"$BUILD/beside.times"
        if [[ -f $X86_LANES/ctest-x86.result ]]; then
            say "x86: $(cat "$X86_LANES/x86-lanes-run.txt")"
            report x86 "$X86_LANES" || status=1
        fi
        ((beside_status == 0)) || { cat "$BUILD/beside.log" >&2; status=1; }
        if ((status == 0)); then
            run_preset clang clang "$CLANG_BUILD" $PER_CORE || true
            report clang "$CLANG_BUILD" || status=1
        fi
    fi
    stop_lanes
    trap - EXIT
    say "stage times:"
    printf '  %s\n' "${STAGES[@]}" >&2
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
    build) build_gcc ;;
    build-clang) build_clang ;;
    build-i686) build_i686 ;;
    release) "$ROOT/tools/provision.sh" && "$ROOT/tools/release.sh" "$ROOT" ;;
    *) echo "usage: $0 run|test [CTest arguments]|bench [Store|Window|Save|Follow]...|build|build-clang|build-i686|release" >&2
       exit 2 ;;
esac

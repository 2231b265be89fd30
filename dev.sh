#!/bin/bash
# Tavrel's one entry point on Linux:
#   ./dev.sh run     install what is missing, build, open Tavrel (your own Wine prefix)
#   ./dev.sh test    the same set-up, then every test (private Wine prefix in build/)
#   ./dev.sh bench   the same set-up, then the benchmarks (or those named: Store, Window, Save)
#   ./dev.sh build   install what is missing and build
#   ./dev.sh build-clang, build-i686   the Clang build, the 32-bit build with its store tests (nothing installed)
#   ./dev.sh release build in fresh folders and write dist/Tavrel-<version>-win64.zip and -win32.zip
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${TAVREL_BUILD:-$ROOT/build}
# The second compiler's build: Clang and lld for the same target.
CLANG_BUILD=${TAVREL_CLANG_BUILD:-$ROOT/build-clang}
GCC_TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
CLANG_TOOLCHAIN=$ROOT/cmake/clang-mingw-w64-x86_64.cmake
# The 32-bit program, for 32-bit Windows; its lanes run it under 32-bit Wine,
# which runs under qemu's user-mode emulator here (see README).
I686_BUILD=${TAVREL_I686_BUILD:-$ROOT/build-i686}
I686_TOOLCHAIN=$ROOT/cmake/mingw-w64-i686.cmake

PACKAGES=(cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools googletest wine64 fonts-wine
          xvfb xauth x11-utils fonts-wqy-zenhei imagemagick xdotool clang lld zip locales)

# What the 32-bit lanes need besides: 32-bit Wine and the emulator that runs it.
X86_PACKAGES=(qemu-user-static wine32:i386)

say() { echo "dev.sh: $*" >&2; }
as_root() { if ((EUID == 0)); then "$@"; else sudo "$@"; fi; }

install_missing() {  # install_missing [PACKAGE...]: the given ones, or PACKAGES
    local wanted=("$@") missing=()
    ((${#wanted[@]})) || wanted=("${PACKAGES[@]}")
    for package in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    say "installing ${missing[*]}"
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# 32-bit Wine's loader is a 32-bit Linux program, which this kind of machine's
# kernel does not run: the kernel hands such programs to qemu's emulator once
# binfmt_misc knows it (a kernel that runs them itself needs nothing). Other
# entries are never touched.
BINFMT=/proc/sys/fs/binfmt_misc
ensure_32bit_wine() {
    install_missing "${X86_PACKAGES[@]}"
    /usr/lib/wine/wine --version >/dev/null 2>&1 && return 0
    [[ -e $BINFMT/qemu-i386 ]] && { say "32-bit Wine does not start, although $BINFMT/qemu-i386 exists"; return 1; }
    mountpoint -q "$BINFMT" || as_root mount -t binfmt_misc binfmt_misc "$BINFMT"
    say "registering qemu-i386-static for 32-bit programs in $BINFMT"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
        as_root tee "$BINFMT/register" >/dev/null
    /usr/lib/wine/wine --version >/dev/null 2>&1 || { say "32-bit Wine does not start under qemu-i386-static"; return 1; }
}

# The Chinese tests run under zh_CN.UTF-8; without that Unix locale Wine
# reads every Unix file name as ASCII, and a folder named 张三 cannot even be
# made. The locale is enabled in /etc/locale.gen, not only generated: an
# upgrade of the locales package (installing 32-bit Wine can bring one, to
# match its C library) rebuilds every locale from that list and drops the
# rest. The system's default locale stays as it is.
ensure_chinese_locale() {
    local list=/etc/locale.gen entry='zh_CN.UTF-8 UTF-8'
    grep -qx "$entry" "$list" 2>/dev/null && chinese_locale_present && return 0
    say "enabling and generating the zh_CN.UTF-8 locale"
    if grep -qx "# *$entry" "$list" 2>/dev/null; then
        as_root sed -i "s/^# *$entry\$/$entry/" "$list"
    else
        echo "$entry" | as_root tee -a "$list" >/dev/null
    fi
    as_root locale-gen >/dev/null
    chinese_locale_present || { say "the zh_CN.UTF-8 locale was not generated"; return 1; }
}
chinese_locale_present() { locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; }

# build_in FOLDER TOOLCHAIN [cmake options]: configures, then builds (all, or
# the targets in BUILD_TARGETS). A folder
# is configured again from scratch when its toolchain files or its options
# changed since it was configured: CMake keeps the toolchain of its first run.
build_in() {
    local folder=$1 toolchain=$2
    shift 2
    local stamp
    stamp=$( { cat "$ROOT"/cmake/*.cmake; echo "$toolchain $*"; } | sha256sum | cut -d' ' -f1)
    if [[ ! -f $folder/CMakeCache.txt || "$(cat "$folder/.tavrel-configured" 2>/dev/null)" != "$stamp" ]]; then
        rm -rf "$folder/CMakeCache.txt" "$folder/CMakeFiles"
        cmake -S "$ROOT" -B "$folder" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
        echo "$stamp" >"$folder/.tavrel-configured"
    fi
    # Progress lines are dropped; the compiler's messages stay, and with
    # pipefail a failed build fails the command.
    local targets=()
    [[ -z ${BUILD_TARGETS:-} ]] || targets=(--target ${BUILD_TARGETS})
    if ! cmake --build "$folder" "${targets[@]}" --parallel "$(nproc)" -- --no-print-directory 2>&1 | sed -u '/^\[/d'; then
        say "the build in $folder failed"
        return 1
    fi
}

# The GCC build's CTest holds the 32-bit lanes too, which run the 32-bit build.
build() { build_in "$BUILD" "$GCC_TOOLCHAIN" -DTAVREL_X86_BUILD="$I686_BUILD"; }
# The 32-bit build: the program, and the store tests that its lanes run.
build_i686() { BUILD_TARGETS="Tavrel TypedUrlStoreTest" build_in "$I686_BUILD" "$I686_TOOLCHAIN"; }

# Private X displays, stopped again on exit; each Xvfb picks a free display
# number itself, so that runs started at the same moment never share one.
# start_display sets STARTED_DISPLAY to the new display's name.
XVFB_PIDS=()
STARTED_DISPLAY=
start_display() {
    local number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    XVFB_PIDS+=($!)
    for _ in $(seq 100); do
        if [[ -s $number_file ]] && grep -q . "$number_file"; then
            STARTED_DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
            rm -f "$number_file"
            return 0
        fi
        sleep 0.1
    done
    rm -f "$number_file"
    say "Xvfb did not start"; return 1
}

# A display for the run and the bench: the one given, or a private one.
ensure_display() {
    [[ -n ${DISPLAY:-} ]] && return 0
    start_display
    export DISPLAY=$STARTED_DISPLAY
}

LANES=(cp1252 cp936)
# The 32-bit program's lanes: the GCC build's entries x86-<code page>.*
X86_LANES=(x86-cp1252 x86-cp936)
cleanup() {
    local folder lane
    for folder in "$BUILD" "$CLANG_BUILD"; do
        [[ -d $folder ]] || continue
        "$ROOT/tools/wine-prefix.sh" stop "$folder" 2>/dev/null || true
        for lane in "${LANES[@]}" "${X86_LANES[@]}" "${LANES[@]/%/-dpi144}" "${LANES[@]/%/-dpi192}"; do
            TAVREL_LANE=$lane "$ROOT/tools/wine-prefix.sh" stop "$folder" 2>/dev/null || true
        done
    done
    stop_displays
}
stop_displays() { ((${#XVFB_PIDS[@]} == 0)) || kill "${XVFB_PIDS[@]}" 2>/dev/null || true; }

# Stops on exit only what it started itself: a run may go on beside a test
# run's lanes (./dev.sh test checks ./dev.sh run so).
setup() {
    install_missing
    build
    ensure_display
    trap stop_displays EXIT
}

# Stage times, printed at the end of a test run.
STAGES=()
note_stage() {  # note_stage NAME SECONDS STATUS
    STAGES+=("$(printf '%-34s %4d s%s' "$1" "$2" "$( (($3 == 0)) || echo '  FAILED')")")
}
timed() {  # timed NAME COMMAND...: runs it and notes how long it took
    local name=$1 start=$SECONDS status=0
    shift
    "$@" || status=$?
    note_stage "$name" $((SECONDS - start)) $status
    return $status
}
print_stages() {
    say "stage times:"
    printf '  %s\n' "${STAGES[@]}" >&2
}

# What runs beside the GCC build's lanes, at a lower priority: the Clang and
# the 32-bit builds, the Clang build's prefixes, and the checks of the exes
# themselves. Each step's time goes to beside.times, its output to beside.log.
noted() {  # noted NAME COMMAND...
    local name=$1 start=$SECONDS status=0
    shift
    "$@" >>"$BUILD/beside.log" 2>&1 || status=$?
    printf '%s\t%d\t%d\n' "$name" $((SECONDS - start)) $status >>"$BUILD/beside.times"
    return $status
}
beside_the_lanes() {
    : >"$BUILD/beside.times"
    : >"$BUILD/beside.log"
    noted "build GCC i686" "$ROOT/dev.sh" build-i686 || return 1
    local status=0 jobs=() lane
    run_x86_lanes &
    jobs+=($!)
    if noted "build Clang x86-64" "$ROOT/dev.sh" build-clang; then
        for lane in "${LANES[@]}"; do
            DISPLAY=${DISPLAYS[$CLANG_BUILD/$lane]} TAVREL_LANE=$lane noted "Clang build's prefix $lane" \
                "$ROOT/tools/wine-prefix.sh" ensure "$CLANG_BUILD" &
            jobs+=($!)
        done
        noted "reproducible, hardened, imports, layers" binary_checks || status=1
    else
        status=1
    fi
    noted "./dev.sh run without a display" "$ROOT/tools/check-headless-run.sh" "$BUILD" || status=1
    for lane in "${jobs[@]}"; do
        wait "$lane" || status=1
    done
    return $status
}

# The 32-bit program's lanes, one per code page, side by side; each is noted
# as a stage, and a failing one's failures go to the log. Under load a
# 32-bit program that serves a screen reader now and then crashes (seen: "wine
# client error: partial write" then qemu's own segmentation fault, a jump to
# address 1, a breakpoint at exit; never alone, where each passes; any 32-bit
# program that answered a COM call from outside crashes so at its exit, after
# its exit code is in, so this is the emulator's), so an entry passes when one
# of three runs does. The log keeps each failed run;
# the planted calling-convention fault fails all three.
run_x86_lanes() { run_lanes "$BUILD" "tests GCC i686" X86_LANES lane_beside --repeat until-pass:3; }

# The checks of the built exes themselves: the second build for
# reproducibility, the hardening of every exe, the import tables; and the
# layers of the sources.
binary_checks() {
    local library clang=() i686=()
    for library in sys store forms app; do
        clang+=("$CLANG_BUILD/src/libtavrel_$library.a")
        i686+=("$I686_BUILD/src/libtavrel_$library.a")
    done
    # The Clang build's own CTest would first list its test programs, which
    # needs a display: its hardening is checked here directly.
    {
        ctest --test-dir "$BUILD/tests/checks" --output-on-failure &&
            "$ROOT/tools/check-binary.sh" hardening x86_64-w64-mingw32-objdump x86_64-w64-mingw32-nm \
                "$CLANG_BUILD/src/Tavrel.exe" 64 "${clang[@]}" &&
            "$ROOT/tools/check-binary.sh" hardening i686-w64-mingw32-objdump i686-w64-mingw32-nm \
                "$I686_BUILD/src/Tavrel.exe" 32 "${i686[@]}" &&
            "$ROOT/tools/check-binary.sh" imports i686-w64-mingw32-objdump "$I686_BUILD/src/Tavrel.exe" \
                "$ROOT/src/res/imports-win32.txt" &&
            "$ROOT/tools/check-binary.sh" manifest "$I686_BUILD/src/Tavrel.exe" &&
            "$ROOT/tools/check-reproducible.sh" "$ROOT" "$I686_TOOLCHAIN" "$I686_BUILD/src/Tavrel.exe"
    }
}

# in_lane BUILD LANE DISPLAY COMMAND...: runs the command on the lane's
# display and in its Wine prefix, made first where it is missing.
in_lane() {
    local folder=$1 lane=$2 display=$3
    shift 3
    DISPLAY=$display TAVREL_LANE=$lane "$ROOT/tools/wine-prefix.sh" ensure "$folder" &&
        DISPLAY=$display TAVREL_LANE=$lane "$@"
}

# One code page's tests of a build, on a display and a Wine prefix of their
# own, so that two lanes' windows, focus and keys never meet. Its output and
# its time go to files beside the build.
run_lane() {  # run_lane BUILD LANE DISPLAY [CTest arguments]
    local folder=$1 lane=$2 display=$3 start=$SECONDS status=0
    shift 3
    in_lane "$folder" "$lane" "$display" ctest --test-dir "$folder" --output-on-failure --timeout 60 \
        --parallel "$(nproc)" -R "^$lane\\." "$@" >"$folder/ctest-$lane.log" 2>&1 || status=$?
    echo $((SECONDS - start)) >"$folder/ctest-$lane.seconds"
    return $status
}

# CTest lists a test program's tests when it first reads the build's tests
# after the program was built, and writes the list into the build folder.
# Two lanes starting together would both list, and one could read the list
# while the other is writing it (CTest then stops with a parse error). So the
# tests are listed once, in one lane's prefix, before its lanes start; the
# lock keeps out the lanes of the same folder started beside.
list_tests() {  # list_tests BUILD LANE DISPLAY
    local folder=$1
    in_lane "$@" flock "$folder/tests-listed.lock" ctest --test-dir "$folder" --show-only \
        >/dev/null 2>"$folder/ctest-listing.log" || {
        echo "dev.sh: listing the tests of $folder failed:" >&2
        tail -n 40 "$folder/ctest-listing.log" >&2
        return 1
    }
}

# Lanes of a build side by side (the names in the array LANE-ARRAY); each
# lane's time, status and log go to REPORTER once it is done.
run_lanes() {  # run_lanes BUILD NAME LANE-ARRAY REPORTER [CTest arguments]
    local folder=$1 name=$2 reporter=$4
    local -n lane_names=$3
    shift 4
    local pids=() index lane status=0
    list_tests "$folder" "${lane_names[0]}" "${DISPLAYS[$folder/${lane_names[0]}]}" || return 1
    for lane in "${lane_names[@]}"; do
        run_lane "$folder" "$lane" "${DISPLAYS[$folder/$lane]}" "$@" &
        pids+=($!)
    done
    for index in "${!pids[@]}"; do
        local lane_status=0
        lane=${lane_names[$index]}
        wait "${pids[$index]}" || lane_status=$?
        "$reporter" "$name $lane" "$(cat "$folder/ctest-$lane.seconds")" $lane_status "$folder/ctest-$lane.log"
        ((lane_status == 0)) || status=1
    done
    return $status
}

# Reporters: NAME SECONDS STATUS LOG. A lane of the main run is a stage of
# its own, its summary and any failures shown at once; a lane beside them
# goes to the beside files, shown at the end.
lane_to_stages() {
    note_stage "$1" "$2" "$3"
    (($3 == 0)) || failures_in "$4" >&2
    summary_of "$4" "$1"
}
lane_beside() {
    printf '%s\t%d\t%d\n' "$1" "$2" "$3" >>"$BUILD/beside.times"
    (($3 == 0)) || { echo "dev.sh: the lane $1 failed:"; failures_in "$4"; } >>"$BUILD/beside.log"
}

CTEST_SUMMARY='^[0-9]+% tests passed'  # CTest's summary line, which a finished run prints

failures_in() {  # failures_in LOG: the lines of a lane's CTest log that say what failed
    grep -E '\*\*\*(Failed|Timeout)|: Failure$|^\[  FAILED|^  (Expected|Which is|Actual)|^    Which is|failed at' \
        "$1" | head -n 200
    # A lane that stopped before running its tests (its prefix, or a listing
    # of a test program's tests, failed) has no summary: its log's end says why.
    grep -qE "$CTEST_SUMMARY" "$1" || tail -n 40 "$1"
}
summary_of() {  # summary_of LOG NAME
    grep -sE "$CTEST_SUMMARY" "$1" | sed "s/^/dev.sh: $2: /" >&2 || true
}

# Every test on the GCC build, each code page in a lane of its own; unless
# CTest arguments narrow the run, beside them what beside_the_lanes does,
# then the Clang build's store and process tests in lanes of their own.
run_tests() {
    local status=0
    timed "install what is missing" install_missing
    timed "locale zh_CN.UTF-8" ensure_chinese_locale
    timed "build GCC x86-64" build || { print_stages; return 1; }
    trap cleanup EXIT
    # A display for each lane of each build: a prefix's desktop stays on the
    # display it was started on, and two desktops on one display would take
    # each other's clicks.
    # A narrowed run uses the GCC build's lanes alone.
    declare -gA DISPLAYS
    local lane lanes=("${LANES[@]/#/$BUILD/}")
    (($# > 0)) || lanes+=("${LANES[@]/#/$CLANG_BUILD/}" "${X86_LANES[@]/#/$BUILD/}")
    for lane in "${lanes[@]}"; do
        start_display
        DISPLAYS[$lane]=$STARTED_DISPLAY
    done
    if (($# > 0)); then
        run_lanes "$BUILD" "tests GCC x86-64" LANES lane_to_stages "$@" || status=1
    else
        timed "32-bit Wine under qemu" ensure_32bit_wine || { print_stages; return 1; }
        (
            renice -n 10 -p "$BASHPID" >/dev/null
            beside_the_lanes
        ) &
        local beside=$!
        run_lanes "$BUILD" "tests GCC x86-64" LANES lane_to_stages || status=1
        local beside_status=0
        wait $beside || beside_status=$?
        local name seconds result
        while IFS=$'\t' read -r name seconds result; do
            note_stage "$name (beside)" "$seconds" "$result"
        done <"$BUILD/beside.times"
        for lane in "${X86_LANES[@]}"; do
            summary_of "$BUILD/ctest-$lane.log" "tests GCC i686 $lane"
        done
        if ((beside_status != 0)); then
            cat "$BUILD/beside.log" >&2
            status=1
        fi
        if ((status == 0)); then
            run_lanes "$CLANG_BUILD" "tests Clang x86-64" LANES lane_to_stages -L '^(TypedUrlStoreTest|ProcessTest)$' || status=1
        fi
    fi
    cleanup 2>/dev/null
    trap - EXIT
    print_stages
    return $status
}

# Every benchmark, or the ones named: ./dev.sh bench Store Save Follow
run_bench() {
    setup
    trap '"$ROOT/tools/wine-prefix.sh" stop "$BUILD"; stop_displays' EXIT
    "$ROOT/tools/wine-prefix.sh" ensure "$BUILD"
    local names=("$@")
    ((${#names[@]})) || names=(Store Window Save Follow)
    local name
    for name in "${names[@]}"; do
        "$ROOT/tools/wine-run.sh" "$BUILD" "$BUILD/bench/${name}Bench.exe"
    done
}

# With a display, Tavrel opens on it and the command returns when the user
# closes it; without one, on a private Xvfb, of which a screenshot is saved.
run_program() {
    local mode=
    [[ -n ${DISPLAY:-} ]] || mode=screenshot
    setup
    local exe=$BUILD/src/Tavrel.exe
    if [[ ! -f $exe ]]; then
        say "the build made no $exe"
        return 1
    fi
    "$ROOT/tools/run-in-user-prefix.sh" "$exe" $mode
}

# A fresh build of the program alone, packed for Windows users: one zip for
# 64-bit Windows, one for 32-bit.
release_one() {  # release_one TOOLCHAIN SUFFIX
    local toolchain=$1 suffix=$2 folder=$RELEASE_FOLDER/$2
    build_in "$folder/build" "$toolchain" -DBUILD_TESTING=OFF
    local version stage zip
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/build/CMakeCache.txt")
    stage=$folder/stage
    zip=$ROOT/dist/Tavrel-$version-$suffix.zip
    mkdir -p "$stage" "$ROOT/dist"
    install -m 755 "$folder/build/src/Tavrel.exe" "$stage/Tavrel.exe"
    install -m 644 "$folder/build/res/README.txt" "$stage/README.txt"
    (cd "$stage" && sha256sum Tavrel.exe README.txt > SHA256SUMS && chmod 644 SHA256SUMS)
    rm -f "$zip"
    # The same bytes from every run: fixed times, no owner or extra times (-X).
    touch -d '2009-04-02 00:00:00 UTC' "$stage"/*
    (cd "$stage" && TZ=UTC zip -q -X "$zip" Tavrel.exe README.txt SHA256SUMS)
    say "wrote $zip"
    echo "$suffix zip SHA-256: $(sha256sum "$zip" | cut -d' ' -f1)"
    echo "$suffix Tavrel.exe SHA-256: $(sha256sum "$stage/Tavrel.exe" | cut -d' ' -f1)"
}

run_release() {
    install_missing
    RELEASE_FOLDER=$(mktemp -d /tmp/tavrel-release.XXXXXX)
    trap 'rm -rf "$RELEASE_FOLDER"' EXIT
    release_one "$GCC_TOOLCHAIN" win64
    release_one "$I686_TOOLCHAIN" win32
}

case ${1:-} in
    test) shift; run_tests "$@" ;;
    bench) shift; run_bench "$@" ;;
    run) run_program ;;
    build) install_missing; build ;;
    build-clang) build_in "$CLANG_BUILD" "$CLANG_TOOLCHAIN" ;;
    build-i686) build_i686 ;;
    release) run_release ;;
    *) echo "usage: $0 run|test [CTest selection]|bench [Store|Window|Save]...|build|build-clang|build-i686|release" >&2
       exit 2 ;;
esac

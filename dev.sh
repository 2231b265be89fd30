#!/bin/bash
# Tavrel's one entry point on Linux:
#   ./dev.sh run     install what is missing, build, open Tavrel (your own Wine prefix)
#   ./dev.sh test    the same set-up, then every test (private Wine prefix in build/)
#   ./dev.sh bench   the same set-up, then the benchmarks (or those named: Store, Window, Save)
#   ./dev.sh build   install what is missing and build
#   ./dev.sh release build in a fresh folder and write dist/Tavrel-<version>-win64.zip
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${TAVREL_BUILD:-$ROOT/build}
# The second compiler's build: Clang and lld for the same target.
CLANG_BUILD=${TAVREL_CLANG_BUILD:-$ROOT/build-clang}
GCC_TOOLCHAIN=$ROOT/cmake/mingw-w64-x86_64.cmake
CLANG_TOOLCHAIN=$ROOT/cmake/clang-mingw-w64-x86_64.cmake

PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools googletest wine64 fonts-wine
          xvfb xauth x11-utils fonts-wqy-zenhei imagemagick xdotool clang lld zip)

say() { echo "dev.sh: $*" >&2; }

install_missing() {
    local missing=()
    for package in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    say "installing ${missing[*]}"
    local sudo=()
    ((EUID == 0)) || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# build_in FOLDER TOOLCHAIN [cmake options]: configures once, then builds.
build_in() {
    local folder=$1 toolchain=$2
    shift 2
    if [[ ! -f $folder/CMakeCache.txt ]]; then
        cmake -S "$ROOT" -B "$folder" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    fi
    # Progress lines are dropped; the compiler's messages stay, and with
    # pipefail a failed build fails the command.
    if ! cmake --build "$folder" --parallel "$(nproc)" -- --no-print-directory 2>&1 | sed -u '/^\[/d'; then
        say "the build in $folder failed"
        return 1
    fi
}

build() { build_in "$BUILD" "$GCC_TOOLCHAIN"; }

# A private X display when none is given; stopped again on exit.
XVFB_PID=
ensure_display() {
    [[ -n ${DISPLAY:-} ]] && return 0
    local number
    for number in $(seq 90 140); do
        [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] || break
    done
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$number"
    for _ in $(seq 50); do
        [[ -e /tmp/.X11-unix/X$number ]] && return 0
        sleep 0.1
    done
    say "Xvfb did not start"; return 1
}

cleanup() {
    "$ROOT/tools/wine-prefix.sh" stop "$BUILD" 2>/dev/null || true
    [[ ! -d $CLANG_BUILD/wineprefix ]] || "$ROOT/tools/wine-prefix.sh" stop "$CLANG_BUILD" 2>/dev/null || true
    [[ -z $XVFB_PID ]] || kill "$XVFB_PID" 2>/dev/null || true
}

setup() {
    install_missing
    build
    ensure_display
    trap cleanup EXIT
}

# Every test on the GCC build; then, unless CTest arguments narrow the run,
# the Clang build and its store and process tests.
run_tests() {
    setup
    "$ROOT/tools/wine-prefix.sh" ensure "$BUILD"
    local status=0
    ctest --test-dir "$BUILD" --output-on-failure --timeout 60 --parallel "$(nproc)" "$@" || status=$?
    if ((status == 0 && $# == 0)); then
        say "the second compiler: Clang"
        build_in "$CLANG_BUILD" "$CLANG_TOOLCHAIN" || status=$?
        if ((status == 0)); then
            "$ROOT/tools/wine-prefix.sh" ensure "$CLANG_BUILD"
            ctest --test-dir "$CLANG_BUILD" --output-on-failure --timeout 60 --parallel "$(nproc)" \
                -L '^(TypedUrlStoreTest|ProcessTest)$' || status=$?
        fi
    fi
    cleanup 2>/dev/null
    trap - EXIT
    return $status
}

# Every benchmark, or the ones named: ./dev.sh bench Store Save
run_bench() {
    setup
    "$ROOT/tools/wine-prefix.sh" ensure "$BUILD"
    local names=("$@")
    ((${#names[@]})) || names=(Store Window Save)
    local name
    for name in "${names[@]}"; do
        "$ROOT/tools/wine-run.sh" "$BUILD" "$BUILD/bench/${name}Bench.exe"
    done
}

run_program() {
    setup
    local exe=$BUILD/src/Tavrel.exe
    if [[ ! -f $exe ]]; then
        say "the build made no $exe"
        return 1
    fi
    "$ROOT/tools/run-in-user-prefix.sh" "$exe" "${XVFB_PID:+screenshot}"
}

# A fresh build of the program alone, packed for Windows users.
run_release() {
    install_missing
    RELEASE_FOLDER=$(mktemp -d /tmp/tavrel-release.XXXXXX)
    trap 'rm -rf "$RELEASE_FOLDER"' EXIT
    local folder=$RELEASE_FOLDER
    build_in "$folder/build" "$GCC_TOOLCHAIN" -DBUILD_TESTING=OFF
    local version stage zip
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$folder/build/CMakeCache.txt")
    stage=$folder/stage
    zip=$ROOT/dist/Tavrel-$version-win64.zip
    mkdir -p "$stage" "$ROOT/dist"
    install -m 755 "$folder/build/src/Tavrel.exe" "$stage/Tavrel.exe"
    install -m 644 "$folder/build/res/README.txt" "$stage/README.txt"
    (cd "$stage" && sha256sum Tavrel.exe README.txt > SHA256SUMS && chmod 644 SHA256SUMS)
    rm -f "$zip"
    # The same bytes from every run: fixed times, no owner or extra times (-X).
    touch -d '2009-04-02 00:00:00 UTC' "$stage"/*
    (cd "$stage" && TZ=UTC zip -q -X "$zip" Tavrel.exe README.txt SHA256SUMS)
    echo "zip SHA-256: $(sha256sum "$zip" | cut -d' ' -f1)"
    say "wrote $zip"
    echo "Tavrel.exe SHA-256: $(sha256sum "$stage/Tavrel.exe" | cut -d' ' -f1)"
}

case ${1:-} in
    test) shift; run_tests "$@" ;;
    bench) shift; run_bench "$@" ;;
    run) run_program ;;
    build) install_missing; build ;;
    release) run_release ;;
    *) echo "usage: $0 run|test|bench|build|release" >&2; exit 2 ;;
esac

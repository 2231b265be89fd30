#!/bin/bash
# Tavrel's one entry point on Linux:
#   ./dev.sh run     install what is missing, build, open Tavrel (your own Wine prefix)
#   ./dev.sh test    the same set-up, then every test (private Wine prefix in build/)
#   ./dev.sh bench   the same set-up, then the benchmarks (or those named: Store, Window, Save)
#   ./dev.sh build   install what is missing and build
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUILD=${TAVREL_BUILD:-$ROOT/build}

PACKAGES=(cmake make g++-mingw-w64-x86-64-posix mingw-w64-tools googletest wine64 fonts-wine
          xvfb xauth x11-utils fonts-wqy-zenhei imagemagick xdotool)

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

build() {
    if [[ ! -f $BUILD/CMakeCache.txt ]]; then
        cmake -S "$ROOT" -B "$BUILD" -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64-x86_64.cmake" \
            -DCMAKE_BUILD_TYPE=Release >/dev/null
    fi
    # Progress lines are dropped; the compiler's messages stay, and with
    # pipefail a failed build fails the command.
    if ! cmake --build "$BUILD" --parallel "$(nproc)" -- --no-print-directory 2>&1 | sed -u '/^\[/d'; then
        say "the build failed"
        return 1
    fi
}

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
    [[ -z $XVFB_PID ]] || kill "$XVFB_PID" 2>/dev/null || true
}

setup() {
    install_missing
    build
    ensure_display
    trap cleanup EXIT
}

run_tests() {
    setup
    "$ROOT/tools/wine-prefix.sh" ensure "$BUILD"
    local status=0
    ctest --test-dir "$BUILD" --output-on-failure --timeout 60 --parallel "$(nproc)" "$@" || status=$?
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

case ${1:-} in
    test) shift; run_tests "$@" ;;
    bench) shift; run_bench "$@" ;;
    run) run_program ;;
    build) install_missing; build ;;
    *) echo "usage: $0 run|test|bench|build" >&2; exit 2 ;;
esac

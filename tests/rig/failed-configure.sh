#!/bin/bash
# dev.sh stops at a configure that fails: it says so, writes no stamp (so
# that the next run configures again) and builds nothing. Played on a copy
# of dev.sh and the presets over a project that cannot be configured.
#   failed-configure.sh ROOT
set -euo pipefail
root=$1
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
fail() { echo "failed-configure: $*" >&2; exit 1; }

cp "$root/dev.sh" "$root/CMakePresets.json" "$copy/"
mkdir "$copy/cmake"
cp "$root"/cmake/*.cmake "$copy/cmake/"
printf '%s\n' 'cmake_minimum_required(VERSION 3.25)' 'project(Unconfigurable NONE)' \
    'message(FATAL_ERROR "this project cannot be configured")' >"$copy/CMakeLists.txt"

for run in 1 2; do
    status=0
    output=$("$copy/dev.sh" build-clang 2>&1) || status=$?
    echo "$output"
    ((status != 0)) || fail "run $run: dev.sh build-clang passed over a project that cannot be configured"
    grep -q "configuring .* failed" <<<"$output" || fail "run $run: dev.sh did not say that the configure failed"
    grep -q "this project cannot be configured" <<<"$output" ||
        fail "run $run: dev.sh did not try to configure (a stamp left by the run before?)"
    ! grep -q "the build in .* failed" <<<"$output" || fail "run $run: dev.sh went on to build"
    [[ ! -e $copy/build-clang/.tavrel-configured ]] || fail "run $run: the configured stamp was written"
done
echo "failed-configure: dev.sh stopped at the failed configure, twice"

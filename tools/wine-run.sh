#!/bin/bash
# Runs a Windows program under Wine in the private prefix of a build folder:
#   wine-run.sh BUILD PROGRAM.exe [ARGS...]
# It creates the prefix on first use and makes sure that the persistent
# wineserver and its keeper process are up, started with their standard
# streams detached, so that a caller waiting on our pipes (CTest) is never
# held up by Wine's long-lived service processes.
set -euo pipefail
build=$1; shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

listing=
[[ " $* " != *" --gtest_list_tests "* ]] || listing=yes
# A test program's list of tests is the same in every lane: it depends on
# the program and its arguments alone. Each lane's CTest entries list the
# same programs again, one after another; the first listing of a program is
# kept in BUILD/test-listings, named for the program's contents and the
# arguments, and later ones read it back (./dev.sh test makes them all side
# by side before CTest lists).
if [[ -n $listing ]]; then
    kept=$(cd "$build" && pwd)/test-listings/$( { cat "$1"; printf '\0%s' "${@:2}"; } | sha256sum | cut -c1-40)
    if [[ -f $kept ]]; then
        cat "$kept"
        exit 0
    fi
fi
# A listing needs no lane of its own: outside one it runs in the Western
# lane's prefix, which a run of the tests makes anyway.
[[ -z $listing || -n ${TAVREL_LANE:-} ]] || export TAVREL_LANE=cp1252
"$here/wine-prefix.sh" ensure "$build"
prefix=$(cd "$build" && pwd)/wineprefix${TAVREL_LANE:+-$TAVREL_LANE}
source "$here/wine-env.sh" "$prefix"
# A lane with a display of its own (see wine-prefix.sh).
if [[ -f $prefix.display ]]; then
    read -r DISPLAY _ <"$prefix.display"
    export DISPLAY
fi

# glibc's loader stopping Wine's own process at its exit (see below).
loader_at_exit='^Inconsistency detected by ld.so: dl-fini.c'

# Under full load a Wine program's start now and then fails without cause in
# the program, and alone it never does: it ends at once, having printed
# nothing (seen in listings and, once in a full run, a test program before
# its main). CTest lists a test program's tests by running it with
# --gtest_list_tests, and one failed listing stops the whole run: a listing
# changes nothing, so one that listed nothing, or that glibc's loader
# stopped at its exit, is tried once more, said so, and only the output of
# the one that succeeds is handed on. Any other failure is the listing's.
if [[ -n $listing ]]; then
    errors=$(mktemp)
    trap 'rm -f "$errors"' EXIT
    for try in 1 2; do
        status=0
        tests_listed=$("$WINE" "$@" 2>"$errors") || status=$?
        if ((status == 0)); then
            mkdir -p "$(dirname "$kept")"
            printf '%s\n' "$tests_listed" >"$kept.$$"
            mv -f "$kept.$$" "$kept"
            cat "$kept"
            exit 0
        fi
        cat "$errors" >&2
        if [[ -z $tests_listed ]]; then
            why="ended with status $status before listing anything"
        elif grep -qs "$loader_at_exit" "$errors"; then
            why="was stopped at its exit by glibc's loader"
        else
            exit $status
        fi
        ((try < 2)) || exit $status
        echo "wine-run.sh: retried: listing the tests of $1 $why (try $try); trying again" >&2
    done
fi
# Three failures that are not the program's are met by running it again,
# each known by its signature and said in the output ("wine-run.sh:
# retried", which ./dev.sh test lists with the failed try's output):
# - the start that fails under full load: the program ends at once with a
#   failing status other than a crash's (a crash exits with 5, see
#   tools/test-prefix.reg), having printed nothing, so it never ran its main (a
#   test program prints its first line there); run once more;
# - in the 32-bit lanes under qemu-user only, the emulator's crash of a
#   32-bit program that served a screen reader (see tests/x86/CMakeLists.txt),
#   known by qemu's own report, "uncaught target signal 11", in a run that
#   failed; run up to three times. Wine's reports of the same crash (a
#   "partial write", a jump to address 1) are no signature: a stdcall
#   function called as cdecl in the program's own code returns to address 1
#   as well, and that is the program's fault. (qemu's line in a run that
#   passed is the one every 32-bit program that answered a COM call prints
#   at its exit, its exit code already in.)
# - glibc's loader stopping Wine's own process at its exit, "Inconsistency
#   detected by ld.so: dl-fini.c", which ends the process (with 127) in place
#   of the program's exit code: a race of Wine's threads with glibc's
#   unloading, after the program's main has returned (seen once, in a
#   native 32-bit lane under full load, after "[  PASSED  ]"; never in 96
#   runs side by side alone); run up to three times.
# Any other failure is the run's result.
crash_status=5
emulator_crash='qemu: uncaught target signal 11 '
under_emulator() {
    [[ ${TAVREL_LANE:-} == x86-* ]] && grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386
}
# CTest counts an entry as skipped by this script's own line (the lanes'
# SKIP_REGULAR_EXPRESSION), which it gives after a clean exit whose output
# holds GoogleTest's marker, never for a failing run that printed it. CTest's
# GoogleTest module adds the marker itself to what counts as a skip, in any
# run: the marker is passed on with its inner spaces moved.
gtest_skipped='\[  SKIPPED \]'
gtest_skipped_as_shown='[ SKIPPED  ]'
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for try in 1 2 3; do
    status=0
    "$WINE" "$@" 2>&1 | sed -u "s/^$gtest_skipped/$gtest_skipped_as_shown/" | tee "$output" || status=${PIPESTATUS[0]}
    if ((status == 0)); then
        if grep -qsF -- "$gtest_skipped_as_shown" "$output"; then
            echo "wine-run.sh: skipped, by the GoogleTest marker after a clean exit" >&2
        fi
        exit 0
    fi
    if [[ ! -s $output ]] && ((status != crash_status && try == 1)); then
        why="ended with status $status before printing anything"
    elif under_emulator && grep -Eqs "$emulator_crash" "$output" && ((try < 3)); then
        why="crashed under qemu-user ($(grep -Eom1 "$emulator_crash" "$output"))"
    elif grep -qs "$loader_at_exit" "$output" && ((try < 3)); then
        why="was stopped at its exit by glibc's loader ($(grep -om1 "$loader_at_exit.*" "$output"))"
    else
        exit $status
    fi
    echo "wine-run.sh: retried: $1 $why (try $try); starting it again" >&2
done

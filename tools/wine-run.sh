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

# Under full load a Wine program's start now and then fails without cause in
# the program, and alone it never does: it ends at once, having printed
# nothing (seen in listings and, once in a full run, a test program before
# its main), or a listing ends with a failing exit after a complete list.
# CTest lists a test program's tests by running it with --gtest_list_tests,
# and one failed listing stops the whole run: a listing changes nothing, so
# a failed one is tried again, and only the output of the one that succeeds
# is handed on.
if [[ -n $listing ]]; then
    for try in 1 2; do
        if tests_listed=$("$WINE" "$@"); then
            mkdir -p "$(dirname "$kept")"
            printf '%s\n' "$tests_listed" >"$kept.$$"
            mv -f "$kept.$$" "$kept"
            cat "$kept"
            exit 0
        fi
        echo "wine-run.sh: listing the tests of $1 failed (try $try); trying again" >&2
    done
fi
# Two failures that are not the program's are met by running it again, each
# known by its signature and said in the output ("wine-run.sh: retried",
# which ./dev.sh test lists with the failed try's output):
# - the start that fails under full load: the program ends at once with a
#   failing status other than a crash's (a crash exits with 5, see
#   tools/test-prefix.reg), having printed nothing, so it never ran its main (a
#   test program prints its first line there); run once more;
# - in the 32-bit lanes under qemu-user, the emulator's crash of a 32-bit
#   program that served a screen reader (see tests/x86/CMakeLists.txt): the
#   output holds Wine's "partial write", or its report of the jump to
#   address 1 that the crash makes (an illegal instruction or a breakpoint
#   there), or qemu's own "uncaught target signal
#   11" in a run that failed; run up to three times. (A fault in the
#   program's own code never reaches qemu: Wine catches it, reports it at
#   its own address, "Unhandled … at address 004015DF" for a write through
#   a null pointer here, and ends the program. qemu's line in a run that passed is the
#   one every 32-bit program that answered a COM call prints at its exit,
#   its exit code already in.)
# - glibc's loader stopping Wine's own process at its exit, "Inconsistency
#   detected by ld.so: dl-fini.c", which ends the process (with 127) in place
#   of the program's exit code: a race of Wine's threads with glibc's
#   unloading, after the program's main has returned (seen once, in a
#   native 32-bit lane under full load, after "[  PASSED  ]"; never in 96
#   runs side by side alone); run up to three times.
# Any other failure is the run's result.
crash_status=5
emulator_crash='wine client error: .*partial write|Unhandled [^(]* at address 0+1 |qemu: uncaught target signal 11 '
loader_at_exit='^Inconsistency detected by ld.so: dl-fini.c'
under_emulator() {
    [[ ${TAVREL_LANE:-} == x86-* ]] && grep -qs '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386
}
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for try in 1 2 3; do
    status=0
    "$WINE" "$@" 2>&1 | tee "$output" || status=${PIPESTATUS[0]}
    ((status != 0)) || exit 0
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

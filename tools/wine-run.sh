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
            printf '%s\n' "$tests_listed"
            exit 0
        fi
        echo "wine-run.sh: listing the tests of $1 failed (try $try); trying again" >&2
    done
fi
# Any other program that failed having printed nothing never ran its main
# (a test program prints its first line there): it is started once more,
# and the output says so. One that printed anything is never run twice.
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for try in 1 2; do
    status=0
    "$WINE" "$@" 2>&1 | tee "$output" || status=${PIPESTATUS[0]}
    ((status != 0)) && [[ ! -s $output && $try == 1 ]] || exit $status
    echo "wine-run.sh: $1 ended with status $status before printing anything; starting it again" >&2
done

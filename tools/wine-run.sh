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

"$here/wine-prefix.sh" ensure "$build"
prefix=$(cd "$build" && pwd)/wineprefix${TAVREL_LANE:+-$TAVREL_LANE}
source "$here/wine-env.sh" "$prefix"
# A lane with a display of its own (see wine-prefix.sh).
if [[ -f $prefix.display ]]; then
    read -r DISPLAY _ <"$prefix.display"
    export DISPLAY
fi

# CTest lists a test program's tests by running it with --gtest_list_tests,
# and one failed listing stops the whole lane. Under full load such a start
# now and then fails without cause in the program (seen: exit 1 with no
# output; a complete list and a failing exit), and alone it never does. A
# listing changes nothing, so a failed one is tried again, and only the
# output of the one that succeeds is handed on.
if [[ " $* " == *" --gtest_list_tests "* ]]; then
    for try in 1 2; do
        if listing=$("$WINE" "$@"); then
            printf '%s\n' "$listing"
            exit 0
        fi
        echo "wine-run.sh: listing the tests of $1 failed (try $try); trying again" >&2
    done
fi
exec "$WINE" "$@"

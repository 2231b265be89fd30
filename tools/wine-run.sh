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

if [[ -z "${DISPLAY:-}" ]]; then
    echo "wine-run.sh: no DISPLAY; run through ./dev.sh, which starts a private Xvfb" >&2
    exit 2
fi

"$here/wine-prefix.sh" ensure "$build"
source "$here/wine-env.sh" "$(cd "$build" && pwd)/wineprefix${TAVREL_LANE:+-$TAVREL_LANE}"
exec "$WINE" "$@"

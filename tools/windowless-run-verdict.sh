#!/bin/bash
# Whether a run in screenshot mode of a program that opens no window was told
# apart from one with a window: it must end with status 1 and name no
# screenshot.
#   windowless-run-verdict.sh STATUS OUTPUT_FILE
set -euo pipefail
status=$1 output=$2
if ((status != 1)) || grep -q 'Screenshot:' "$output"; then
    cat "$output"
    echo "windowless-run-verdict: a program without a window gave status $status in screenshot mode" >&2
    exit 1
fi

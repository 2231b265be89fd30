#!/bin/bash
# The headless check's verdict on a program that opens no window, over a
# table of runs: only status 1 without a screenshot named passes.
#   windowless-run-verdict.sh ROOT
set -euo pipefail
verdict=$1/tools/windowless-run-verdict.sh
output=$(mktemp)
trap 'rm -f "$output"' EXIT
failures=0
while IFS='|' read -r status printed expected; do
    printf '%b' "$printed" >"$output"
    got=pass
    "$verdict" "$status" "$output" >/dev/null 2>&1 || got=fail
    if [[ $got != "$expected" ]]; then
        echo "windowless-run-verdict: status $status, output '$printed': $got, expected $expected" >&2
        failures=$((failures + 1))
    fi
done <<'CASES'
1|dev.sh: the program ended without a window\n|pass
1||pass
0||fail
0|Screenshot: /tmp/shot.png\n|fail
1|Screenshot: /tmp/shot.png\n|fail
2||fail
CASES
((failures == 0)) && echo "windowless-run-verdict: every case as expected"

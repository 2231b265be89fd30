#!/bin/bash
# Starts a private X display of 1280 × 1024 and prints its name and the
# server's process id: ":3 12345". The server picks a free number itself, so
# that displays started at the same moment never share one, and it runs
# detached, holding none of the caller's streams.
set -euo pipefail
number_file=$(mktemp)
trap 'rm -f "$number_file"' EXIT
setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" </dev/null >/dev/null 2>&1 9>&- &
pid=$!
for _ in $(seq 100); do
    if grep -q . "$number_file"; then
        echo ":$(tr -d '[:space:]' <"$number_file") $pid"
        exit 0
    fi
    sleep 0.1
done
echo "start-display.sh: Xvfb did not start" >&2
exit 1

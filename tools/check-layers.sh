#!/bin/bash
# Fails when a source file includes a layer above its own (src/README.md):
#   check-layers.sh SRC
#   app/ -> forms/, store/ -> sys/      forms/ and store/ never see each other.
set -euo pipefail
src=$1
declare -A allowed=([sys]="sys" [store]="store sys" [forms]="forms sys" [app]="app forms store sys")
status=0
for layer in "${!allowed[@]}"; do
    while IFS=: read -r file line text; do
        included=$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([a-z]*\)\/.*/\1/p' <<<"$text")
        [[ -n $included ]] || continue
        if [[ " ${allowed[$layer]} " != *" $included "* ]]; then
            echo "${file#"$src"/}:$line: $layer/ includes $included/: $text" >&2
            status=1
        fi
    done < <(grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$src/$layer"/*.h "$src/$layer"/*.cpp 2>/dev/null || true)
done
((status == 0)) && echo "every include keeps to its layer"
exit $status

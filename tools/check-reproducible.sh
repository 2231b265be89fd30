#!/bin/bash
# Builds Tavrel.exe a second time, in a fresh folder elsewhere, and compares
# it byte for byte with the first build; reports the first differing offset.
#   check-reproducible.sh SOURCE TOOLCHAIN FIRST_EXE
set -euo pipefail
source=$1 toolchain=$2 first=$3
second_build=$(mktemp -d /tmp/tavrel-second-build.XXXXXX)
trap 'rm -rf "$second_build"' EXIT
cmake -S "$source" -B "$second_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING=OFF >/dev/null
cmake --build "$second_build" --target Tavrel --parallel "$(nproc)" >/dev/null
second=$second_build/src/Tavrel.exe
if cmp -s "$first" "$second"; then
    echo "identical: $(sha256sum < "$first" | cut -d' ' -f1)"
    exit 0
fi
difference=$(cmp "$first" "$second" 2>&1 | head -n 1 || true)
echo "the two builds differ ($(stat -c %s "$first") and $(stat -c %s "$second") bytes): $difference" >&2
offset=$( (cmp "$first" "$second" || true) | sed -n 's/.* byte \([0-9]*\),.*/\1/p' | head -n 1)
[[ -n $offset ]] && printf 'first differing offset: 0x%x\n' $((offset - 1)) >&2
exit 1

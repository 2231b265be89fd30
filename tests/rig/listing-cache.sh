#!/bin/bash
# tools/wine-run.sh keeps a test program's listing for the next lane that
# lists it: a program whose contents changed at the same path (a test added)
# is listed anew, and the kept listing is what the program itself lists.
#   listing-cache.sh ROOT BUILD
set -euo pipefail
root=$1 build=$(cd "$2" && pwd)
folder=$(mktemp -d "$build/listing-cache.XXXXXX")
trap 'rm -rf "$folder"' EXIT
fail() { echo "listing-cache: $*" >&2; exit 1; }
list() { "$root/tools/wine-run.sh" "$build" "$folder/Listed.exe" --gtest_list_tests; }

for program in HistoryPlanTest CheckListLinesTest; do
    cp "$build/tests/$program.exe" "$folder/Listed.exe"
    listed=$(list)
    grep -q '^[A-Za-z]' <<<"$listed" || fail "$program listed nothing"
    kept=$(list)
    [[ $kept == "$listed" ]] || fail "$program's listing read back is not the one made"
    [[ $listed != "${previous:-}" ]] || fail "$program at the same path was given the listing of the program before"
    previous=$listed
done
echo "listing-cache: each program at the same path was listed as itself"

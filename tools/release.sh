#!/bin/bash
# The program alone, built in fresh folders and packed for Windows users:
#   release.sh ROOT   writes ROOT/dist/Tavrel-<version>-win64.zip and -win32.zip
set -euo pipefail
root=$1
folder=$(mktemp -d /tmp/tavrel-release.XXXXXX)
trap 'rm -rf "$folder"' EXIT

release_one() {  # release_one PRESET SUFFIX
    local preset=$1 suffix=$2 build=$folder/$2/build stage=$folder/$2/stage version zip
    (cd "$root" && cmake --preset "$preset" -B "$build" -DBUILD_TESTING=OFF >/dev/null)
    cmake --build "$build" --target Tavrel --parallel "$(nproc)" -- --no-print-directory | sed -u '/^\[/d'
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
    zip=$root/dist/Tavrel-$version-$suffix.zip
    mkdir -p "$stage" "$root/dist"
    install -m 755 "$build/src/Tavrel.exe" "$stage/Tavrel.exe"
    install -m 644 "$build/res/README.txt" "$stage/README.txt"
    (cd "$stage" && sha256sum Tavrel.exe README.txt > SHA256SUMS && chmod 644 SHA256SUMS)
    rm -f "$zip"
    # The same bytes from every run: fixed times, no owner or extra times (-X).
    touch -d '2009-04-02 00:00:00 UTC' "$stage"/*
    (cd "$stage" && TZ=UTC zip -q -X "$zip" Tavrel.exe README.txt SHA256SUMS)
    echo "release.sh: wrote $zip" >&2
    echo "$suffix zip SHA-256: $(sha256sum "$zip" | cut -d' ' -f1)"
    echo "$suffix Tavrel.exe SHA-256: $(sha256sum "$stage/Tavrel.exe" | cut -d' ' -f1)"
}

release_one gcc win64
release_one i686 win32

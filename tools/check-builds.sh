#!/bin/bash
# The checks of the built exes themselves, once the three builds are there:
#   check-builds.sh ROOT
# the GCC build's checks (tests/checks: hardening, imports, manifest, layers,
# a second build for reproducibility), and the same of the Clang and the
# 32-bit exes. The Clang build's own CTest would first list its test
# programs, which needs Wine: its exe is checked here directly.
set -euo pipefail
root=$1
clang=$root/build-clang i686=$root/build-i686
libraries() {  # libraries FOLDER: the archives of our own sources
    local library
    for library in sys store forms app; do echo "$1/src/libtavrel_$library.a"; done
}
mapfile -t clang_libraries < <(libraries "$clang")
mapfile -t i686_libraries < <(libraries "$i686")
check=$root/tools/check-binary.sh
ctest --test-dir "$root/build/tests/checks" --output-on-failure
"$check" hardening x86_64-w64-mingw32-objdump x86_64-w64-mingw32-nm "$clang/src/Tavrel.exe" 64 "${clang_libraries[@]}"
"$check" hardening i686-w64-mingw32-objdump i686-w64-mingw32-nm "$i686/src/Tavrel.exe" 32 "${i686_libraries[@]}"
"$check" imports i686-w64-mingw32-objdump "$i686/src/Tavrel.exe" "$root/src/res/imports-win32.txt"
"$check" manifest "$i686/src/Tavrel.exe"
"$root/tools/check-reproducible.sh" "$root" "$root/cmake/mingw-w64-i686.cmake" "$i686/src/Tavrel.exe"

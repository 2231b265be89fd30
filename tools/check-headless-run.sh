#!/bin/bash
# What a newcomer without a screen meets, checked beside the tests:
#   check-headless-run.sh BUILD
# 1. `./dev.sh run` without a display, in a fresh Wine prefix of its own,
#    saves a screenshot that shows Tavrel's window.
# 2. Its screenshot mode tells a window from a program that merely runs: a
#    program that opens no window and exits at once gives exit status 1 and
#    no screenshot.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "$1" && pwd)
prefix=$build/headless-run-prefix
say() { echo "check-headless-run: $*" >&2; }

rm -rf "$prefix"
output=$(env -u DISPLAY WINEPREFIX="$prefix" TAVREL_BUILD="$build" timeout 300 "$root/dev.sh" run 2>&1) || {
    echo "$output"; say "./dev.sh run without a display failed"; exit 1
}
echo "$output"
shot=$(sed -n 's/.*Screenshot: //p' <<<"$output")
[[ -f $shot ]] || { say "./dev.sh run without a display saved no screenshot"; exit 1; }
# The main window opens centred on the 1280 × 1024 screen, 315 × 266: an
# empty screen is black there, the window's menu bar and list light.
brightness=$(convert "$shot" -crop 315x266+482+379 +repage -format '%[fx:int(100*mean)]' info:)
if ((brightness < 50)); then
    say "the screenshot $shot shows no Tavrel window (brightness $brightness % where it opens)"; exit 1
fi

# Wine's hostname.exe prints a name and exits, with no window.
status=0
env -u DISPLAY WINEPREFIX="$prefix" xvfb-run -a "$root/tools/run-in-user-prefix.sh" \
    "$prefix/drive_c/windows/system32/hostname.exe" screenshot >"$prefix.windowless.txt" 2>&1 || status=$?
"$root/tools/windowless-run-verdict.sh" $status "$prefix.windowless.txt"
rm -rf "$prefix" "$prefix.windowless.txt"

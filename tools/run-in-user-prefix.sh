#!/bin/bash
# Opens Tavrel in the user's own Wine prefix ($WINEPREFIX, default ~/.wine):
#   run-in-user-prefix.sh Tavrel.exe [screenshot]
# With "screenshot" (a private Xvfb, no real display) it saves a picture of the
# window after a few seconds, prints its path and closes the program.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1
mode=${2:-}
prefix=${WINEPREFIX:-$HOME/.wine}
source "$here/wine-env.sh" "$prefix"

if [[ ! -f $prefix/system.reg ]]; then
    echo "dev.sh: creating your Wine prefix in $prefix ..." >&2
    "$WINE" wineboot -i </dev/null >/dev/null 2>&1
    "$WINESERVER" -w
fi

# Chinese captions need a font for 宋体. Add the replacement values only where
# the prefix has none, and never touch anything else.
key='HKCU\Software\Wine\Fonts\Replacements'
for face in SimSun 宋体; do
    if ! "$WINE" reg query "$key" /v "$face" </dev/null >/dev/null 2>&1; then
        "$WINE" reg add "$key" /v "$face" /t REG_SZ /d "WenQuanYi Zen Hei" /f </dev/null >/dev/null 2>&1
        echo "dev.sh: added font replacement $face -> WenQuanYi Zen Hei in $prefix" >&2
    fi
done

if [[ $mode != screenshot ]]; then
    "$WINE" "$exe"
    exit $?
fi
"$WINE" "$exe" </dev/null >/dev/null 2>&1 &
program=$!
# The window first, then a moment for it to be drawn.
shown=
for _ in $(seq 120); do
    if xdotool search --name '^VelmorTavrel' >/dev/null 2>&1; then
        shown=yes
        break
    fi
    kill -0 "$program" 2>/dev/null || break
    sleep 0.5
done
status=0
if [[ -n $shown ]]; then
    sleep 1
    shot=$(dirname "$exe")/tavrel-screenshot.png
    import -window root "$shot"
    echo "dev.sh: no display was given; Tavrel ran on a private Xvfb. Screenshot: $shot"
elif kill -0 "$program" 2>/dev/null; then
    echo "dev.sh: Tavrel showed no window within a minute" >&2
    status=1
else
    ended=0
    wait "$program" || ended=$?
    echo "dev.sh: Tavrel ended (status $ended) without showing a window" >&2
    status=1
fi
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
# Every process of this prefix ends with the private display.
timeout 20 "$WINESERVER" -w 2>/dev/null || "$WINESERVER" -k 2>/dev/null || true
exit $status

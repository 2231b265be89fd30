#!/bin/bash
# A picture of the main window in the test prefix, over a few Chinese and
# Latin addresses: tools/screenshot.sh BUILD OUT.png [KEY...]  (needs DISPLAY)
# The keys, in xdotool's names, are pressed first: "F1" shows the About box,
# "alt+e a" the add dialog; "type:TEXT" types a text. TAVREL_LANE=cp1252-dpi144
# takes it in that lane's prefix, at 144 DPI on its own display.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
out=$2
"$here/wine-prefix.sh" ensure "$build"
prefix=$build/wineprefix${TAVREL_LANE:+-$TAVREL_LANE}
source "$here/wine-env.sh" "$prefix"
if [[ -f $prefix.display ]]; then
    read -r DISPLAY _ <"$prefix.display"
    export DISPLAY
fi
key='HKCU\Software\Microsoft\Internet Explorer\TypedURLs'
"$WINE" reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
# Through a UTF-16 .reg file: Wine reads command-line arguments in the Linux
# locale's character set, which may not be installed for Chinese.
{
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Internet Explorer\\TypedURLs]\n'
    n=0
    for address in "http://www.example.com/" "http://中文.example.cn/网址" \
        "www.example.org/a/very/long/path/that/is/cut/off/at/the/right/edge" "https://例子.测试/" "ftp://files.example.net/" "http://例Ж한😀.example/é"; do
        n=$((n + 1))
        printf '"url%d"="%s"\n' "$n" "$address"
    done
} | { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE; } >"$prefix/drive_c/tavrel-screenshot.reg"
"$WINE" regedit /S 'C:\tavrel-screenshot.reg' </dev/null >/dev/null 2>&1
# The screen once it has stopped changing: two pictures alike, 0.2 s apart
# (at most 10 s).
picture() { import -window root png:- | md5sum; }
settled() {
    local last now tries=0
    last=$(picture)
    while ((tries++ < 50)); do
        sleep 0.2
        now=$(picture)
        [[ $now == "$last" ]] && return 0
        last=$now
    done
    echo "screenshot.sh: the screen still changes after 10 s" >&2
}
# Each key's answer: the screen changes (at most 10 s), then settles.
changed_from() {
    local tries=0
    while ((tries++ < 50)); do
        [[ $(picture) != "$1" ]] && return 0
        sleep 0.2
    done
    echo "screenshot.sh: nothing on the screen changed after '$2'" >&2
}
LC_ALL=zh_CN.UTF-8 "$WINE" "$build/src/Tavrel.exe" </dev/null >/dev/null 2>&1 &
if ! timeout 60 xdotool search --sync --onlyvisible --name '^VelmorTavrel' >/dev/null; then
    echo "screenshot.sh: Tavrel's window did not appear within 60 s" >&2
    kill %1 2>/dev/null || true
    exit 1
fi
settled
for keys in "${@:3}"; do
    before=$(picture)
    case $keys in
    type:*) xdotool type --delay 50 "${keys#type:}" ;;
    *) xdotool key --delay 100 $keys ;;
    esac
    changed_from "$before" "$keys"
    settled
done
import -window root "$out"
"$WINE" reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
kill %1 2>/dev/null || true

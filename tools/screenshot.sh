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
LC_ALL=zh_CN.UTF-8 "$WINE" "$build/src/Tavrel.exe" </dev/null >/dev/null 2>&1 &
sleep 3
for keys in "${@:3}"; do
    case $keys in
    type:*) xdotool type --delay 50 "${keys#type:}" ;;
    *) xdotool key --delay 100 $keys ;;
    esac
    sleep 1
done
import -window root "$out"
"$WINE" reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
kill %1 2>/dev/null || true

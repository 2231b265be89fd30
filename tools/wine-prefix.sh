#!/bin/bash
# The private Wine prefix of a build folder, for the tests and the bench.
#   wine-prefix.sh ensure BUILD   create BUILD/wineprefix if needed, start its server
#   wine-prefix.sh stop BUILD     end every Wine process of that prefix
#   wine-prefix.sh boot BUILD     only have Wine make what a lane's prefix is
#                                 copied from, which needs nothing built
# TAVREL_LANE=NAME uses BUILD/wineprefix-NAME instead: a lane of tests with a
# prefix (and so a server, a desktop and input) of its own. Only the 32-bit
# lanes' prefixes (x86-*) get Wine's 32-bit half. A lane named *-dpiN has a
# screen of N DPI. Each lane, and the build's own prefix when no DISPLAY is
# given, has a private X display that `ensure` starts and `stop` ends
# (BUILD/wineprefix-NAME.display holds its name and process): lanes run side
# by side, and two desktops on one display take each other's clicks.
# wine-run.sh runs the prefix's programs there.
# Creating takes about 15 s once (a lane's prefix, a copy of the first of its
# code page, about a second); later calls return at once.
set -Eeuo pipefail
trap 'echo "wine-prefix.sh: failed at line $LINENO: $BASH_COMMAND" >&2' ERR
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
action=$1
build=$(cd "$2" && pwd)
prefix=$build/wineprefix${TAVREL_LANE:+-$TAVREL_LANE}
keeper=$build/tools/WineKeeper.exe
setup_version=6
source "$here/wine-env.sh" "$prefix"

display_file=$prefix.display

own_display() { [[ -n ${TAVREL_LANE:-} || -z ${DISPLAY:-} || -f $display_file ]]; }

# Sets DISPLAY to the lane's own display, started where it is not running.
ensure_own_display() {
    local name pid
    if read -r name pid 2>/dev/null <"$display_file" && kill -0 "$pid" 2>/dev/null; then
        export DISPLAY=$name
        return
    fi
    local started
    started=$("$here/start-display.sh" 9>&-) || { echo "wine-prefix.sh: no display for $prefix" >&2; return 1; }
    read -r name pid <<<"$started"
    export DISPLAY=$name
    echo "$started" >"$display_file"
}

# The desktop lives on the display that the keeper was started with.
keeper_alive() {
    [[ -f $prefix/keeper.pid && "$(cat "$prefix/keeper.display" 2>/dev/null)" == "${DISPLAY:-}" ]] &&
        kill -0 "$(cat "$prefix/keeper.pid")" 2>/dev/null
}

start_server() {
    # Detached: no stream of ours may stay open in a process that outlives us.
    # A server that is still going down would refuse to start a second one.
    "$WINESERVER" -w </dev/null >/dev/null 2>&1 9>&- || true
    setsid "$WINESERVER" -p </dev/null >/dev/null 2>&1 9>&- || true
    setsid "$WINE" "$keeper" </dev/null >/dev/null 2>&1 9>&- &
    echo $! >"$prefix/keeper.pid"
    echo "${DISPLAY:-}" >"$prefix/keeper.display"
    # The first processes of a new server start Wine's services, which
    # inherit their streams. Whichever of the keeper and this one is first,
    # the services get none of ours, and the caller's own program, run after
    # this, never starts them with a stream that its caller waits on.
    "$WINE" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
}

# configure_prefix TARGET: what every test prefix of the build holds, with
# the server that wrote it ended.
configure_prefix() {
    local target=$1
    mkdir -p "$target/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$target/drive_c/windows/Fonts/" 2>/dev/null || true
    # The browser's handlers point at the tests' recorder.
    local recorder
    recorder=$(sed 's|/|\\\\|g' <<<"Z:$build/tools/ShellRecorder.exe")
    {
        cat "$here/test-prefix.reg"
        for scheme in http https; do
            printf '\n[HKEY_LOCAL_MACHINE\\Software\\Classes\\%s\\shell\\open\\command]\n' "$scheme"
            printf '@="\\"%s\\" \\"%%1\\""\n' "$recorder"
        done
    } >"$target/tavrel-setup.reg.txt"
    # regedit wants UTF-16 for the Chinese face name.
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$target/tavrel-setup.reg.txt"; } >"$target/drive_c/tavrel-setup.reg"
    WINEPREFIX=$target "$WINE" regedit /S 'C:\tavrel-setup.reg' </dev/null >/dev/null 2>&1 8>&- 9>&-
    WINEPREFIX=$target "$WINE" "$build/tools/SetLegibleMetrics.exe" </dev/null >/dev/null 2>&1 8>&- 9>&-
    WINEPREFIX=$target "$WINESERVER" -w 8>&- 9>&-
    echo "$setup_version" >"$target/.tavrel-setup"
}

# A lane *-dpiN has a screen of N DPI. Every process started after the
# server is started afresh (in ensure) has it; one running now would keep
# the old one.
set_lane_dpi() {
    [[ ${TAVREL_LANE:-} =~ -dpi([0-9]+)$ ]] || return 0
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "${BASH_REMATCH[1]}" /f \
        </dev/null >/dev/null 2>&1 9>&-
    "$WINESERVER" -w 9>&-
}

# wine_boot TARGET [VARIABLE=VALUE...]: Wine's first start in the prefix
# TARGET, which makes it, with the server that made it ended.
wine_boot() {
    local target=$1
    shift
    rm -rf "$target"
    setsid env WINEPREFIX="$target" "$@" "$WINE" wineboot -i </dev/null >/dev/null 2>&1 8>&- 9>&-
    WINEPREFIX=$target "$WINESERVER" -w 8>&- 9>&-
}

# The 64-bit lanes' prefixes are copies of one that Wine made and this
# script configured for the build folder under the lane's code page
# (BUILD/wine-template-prefix-cp1252 or -cp936): a copy takes a second
# where Wine's first start takes 10 to 30 s, and holds no path of its own.
# There qemu is told an unknown CPU, so that it refuses at once to run the
# 32-bit loader: the boot then skips the 32-bit half, as on a machine
# without 32-bit Wine, in 10 s instead of 25 s (so too for the build's own
# prefix, of no lane and the user's locale, which is made in place, as the
# 32-bit lanes' are, with their 32-bit half).
template=
case ${TAVREL_LANE:-} in
    x86-*) ;;
    *cp936*) template=$build/wine-template-prefix-cp936 ;;
    *cp1252*) template=$build/wine-template-prefix-cp1252 ;;
esac
without32=(QEMU_CPU=none-in-a-64-bit-lane)
[[ ${TAVREL_LANE:-} != x86-* ]] || without32=()

# ensure_template [configured]: the template booted, and configured if asked
# (which needs the build's tools).
ensure_template() {
    exec 8>"$template.lock"
    flock 8
    [[ -f $template/system.reg && -f $template/.tavrel-booted ]] || {
        wine_boot "$template" "${without32[@]}"
        touch "$template/.tavrel-booted"
    }
    if [[ ${1:-} == configured && "$(cat "$template/.tavrel-setup" 2>/dev/null)" != "$setup_version" ]]; then
        configure_prefix "$template"
    fi
    exec 8>&-
}

# copy_template TARGET: a prefix of its own, whose Wine libraries (1.3 GB,
# which no program writes) are links to the template's files: every other
# file, the registry above all, is a copy.
copy_template() {
    local target=$1 file
    rm -rf "$target"
    cp -al "$template" "$target"
    while IFS= read -r -d '' file; do
        cp -p --remove-destination "$template/$file" "$target/$file"
    done < <(cd "$template" && find . \( -path ./drive_c/windows/system32 -o -path ./drive_c/windows/syswow64 \
                                          -o -path ./drive_c/windows/winsxs \) -prune -o -type f -print0)
    rm "$target/.tavrel-booted"
}

# Makes the prefix, configured, in place of any other.
create_prefix() {
    echo "Creating the test Wine prefix in $prefix ..." >&2
    if [[ -n $template ]]; then
        ensure_template configured
        copy_template "$prefix.copying"
        rm -rf "$prefix"
        mv "$prefix.copying" "$prefix"
    else
        wine_boot "$prefix" "${without32[@]}"
        configure_prefix "$prefix"
    fi
    set_lane_dpi
}

# Makes what a lane's prefix is copied from, which needs nothing built, on
# the lane's display, as the lane's own prefix would be.
boot() {
    [[ -n $template ]] || return 0
    exec 9>"$prefix.lock"
    flock 9
    ! own_display || ensure_own_display
    ensure_template
}

ensure() {
    exec 9>"$prefix.lock"
    flock 9
    ! own_display || ensure_own_display
    if [[ ! -f $prefix/system.reg || "$(cat "$prefix/.tavrel-setup" 2>/dev/null)" != "$setup_version" ]]; then
        # A persistent server would never let `wineserver -w` return.
        "$WINESERVER" -k >/dev/null 2>&1 9>&- || true
        create_prefix
    fi
    if ! keeper_alive; then
        "$WINESERVER" -k >/dev/null 2>&1 9>&- || true
        start_server
    fi
}

stop() {
    if [[ -d $prefix ]]; then
        "$WINESERVER" -k >/dev/null 2>&1 || true
        rm -f "$prefix/keeper.pid"
    fi
    local name pid
    if read -r name pid 2>/dev/null <"$display_file"; then
        kill "$pid" 2>/dev/null || true
        rm -f "$display_file"
    fi
}

case $action in
    ensure) ensure ;;
    boot) boot ;;
    stop) stop ;;
    *) echo "usage: $0 ensure|boot|stop BUILD" >&2; exit 2 ;;
esac

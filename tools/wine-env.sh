# Sourced: sets up the environment for Wine in the given prefix.
export WINEPREFIX=$1
# A lane's code page comes from the Unix locale: zh_CN.UTF-8 gives 936,
# C.UTF-8 gives 1252 (and Unicode file names as any Windows has them).
case ${TAVREL_LANE:-} in
    *cp936*) export LC_ALL=zh_CN.UTF-8 ;;
    *cp1252*) export LC_ALL=C.UTF-8 ;;
esac
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
[[ -x $WINE ]] || WINE=$(command -v wine64 || command -v wine)
WINESERVER=/usr/lib/wine/wineserver
[[ -x $WINESERVER ]] || WINESERVER=$(command -v wineserver)
# 32-bit programs: their loader runs under qemu-i386-static (see README),
# which then gives the guest an address space of this size. qemu 7.2 spends
# time in proportion to the part above 2 GiB whenever Wine maps memory: with
# the whole 4 GiB a 32-bit process takes about 80 s to start, with 16 MiB
# above 2 GiB 4 s. Wine needs a few MiB there for its shared pages (below
# 0x80400000 it stops with "failed to map the shared user data"). 64-bit
# programs never read it.
export QEMU_RESERVED_VA=0x81000000

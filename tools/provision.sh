#!/bin/bash
# Installs, on Debian, what Tavrel's build and tests need and the machine
# lacks; what is there already is left alone. As root, or through sudo.
#   provision.sh            the packages for the build, the tests and the bench
#   provision.sh x86        also 32-bit Wine and the emulator that runs it
#   provision.sh locale     the zh_CN.UTF-8 locale for the Chinese lane
# It says what it installs or changes, and nothing when nothing is missing.
set -euo pipefail

# Each package, and why.
PACKAGES=(
    cmake make                                   # the build
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix mingw-w64-tools  # the cross compilers, windres
    clang lld                                    # the second compiler's build
    googletest                                   # GoogleTest's sources, built for Windows
    wine64 fonts-wine                            # Windows, to run the program and its tests
    xvfb xauth x11-utils xdotool imagemagick     # private X displays, finding windows, screenshots
    fonts-wqy-zenhei                             # a font with the Chinese characters of 宋体's captions
    locales                                      # locale-gen, for zh_CN.UTF-8
    zip                                          # ./dev.sh release
)
# 32-bit Wine's loader is a 32-bit Linux program, which needs Debian's i386
# architecture, and qemu where the kernel does not run such programs itself.
X86_PACKAGES=(qemu-user-static wine32:i386)

say() { echo "provision.sh: $*" >&2; }
as_root() { if ((EUID == 0)); then "$@"; else sudo "$@"; fi; }

install_missing() {  # install_missing PACKAGE...
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    say "installing ${missing[*]}"
    if [[ " ${missing[*]}" == *:i386* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        say "adding Debian's i386 architecture, for 32-bit Wine"
        as_root dpkg --add-architecture i386
    fi
    as_root apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# A kernel that cannot run 32-bit programs hands them to qemu's emulator
# once binfmt_misc knows it; a kernel that runs them needs nothing. Other
# entries are never touched.
BINFMT=/proc/sys/fs/binfmt_misc
ensure_32bit_wine() {
    install_missing "${X86_PACKAGES[@]}"
    /usr/lib/wine/wine --version >/dev/null 2>&1 && return 0
    [[ -e $BINFMT/qemu-i386 ]] && { say "32-bit Wine does not start, although $BINFMT/qemu-i386 exists"; return 1; }
    mountpoint -q "$BINFMT" || as_root mount -t binfmt_misc binfmt_misc "$BINFMT"
    say "registering qemu-i386-static for 32-bit programs in $BINFMT"
    printf '%s' ':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386-static:F' |
        as_root tee "$BINFMT/register" >/dev/null
    /usr/lib/wine/wine --version >/dev/null 2>&1 || { say "32-bit Wine does not start under qemu-i386-static"; return 1; }
}

# The Chinese tests run under zh_CN.UTF-8; without that Unix locale Wine
# reads every Unix file name as ASCII, and a folder named 张三 cannot even be
# made. The locale is enabled in /etc/locale.gen, not only generated: an
# upgrade of the locales package (installing 32-bit Wine can bring one, to
# match its C library) rebuilds every locale from that list and drops the
# rest. The system's default locale stays as it is.
ensure_chinese_locale() {
    local list=/etc/locale.gen entry='zh_CN.UTF-8 UTF-8'
    grep -qx "$entry" "$list" 2>/dev/null && chinese_locale_present && return 0
    say "enabling and generating the zh_CN.UTF-8 locale"
    if grep -qx "# *$entry" "$list" 2>/dev/null; then
        as_root sed -i "s/^# *$entry\$/$entry/" "$list"
    else
        echo "$entry" | as_root tee -a "$list" >/dev/null
    fi
    as_root locale-gen >/dev/null
    chinese_locale_present || { say "the zh_CN.UTF-8 locale was not generated"; return 1; }
}
chinese_locale_present() { locale -a 2>/dev/null | grep -qix 'zh_CN.utf8'; }

case ${1:-} in
    '') install_missing "${PACKAGES[@]}" ;;
    x86) ensure_32bit_wine ;;
    locale) ensure_chinese_locale ;;
    *) echo "usage: $0 [x86|locale]" >&2; exit 2 ;;
esac

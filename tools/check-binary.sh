#!/bin/bash
# Checks a built Tavrel.exe as it ships.
#   check-binary.sh hardening OBJDUMP NM EXE BITS ARCHIVE...
#       the PE header: address-space randomisation with the relocations it
#       needs, high-entropy addresses (64-bit), no-execute data, large-address
#       awareness (32-bit), Windows 7 (6.1) as the subsystem version; and the
#       stack protector in the objects of our own sources (each archive)
#   check-binary.sh imports OBJDUMP EXE LIST
#       the DLLs and functions that the exe imports, against the list kept
#       beside the sources: a new import is a deliberate change of that list
#   check-binary.sh manifest EXE
#       the embedded manifest declares per-monitor DPI awareness: PerMonitorV2
#       (Windows 10 1703 and later, PerMonitor after it) and true/pm before
set -euo pipefail

fail() { echo "check-binary.sh: $*" >&2; failed=1; }
failed=0

header_field() { # header_field NAME: the value of a line "NAME value" of objdump -p
    awk -v name="$1" '$1 == name { print $2; exit }' <<<"$header"
}

has_bit() { # has_bit HEX MASK
    (( (16#${1#0x} & $2) != 0 ))
}

hardening() {
    local objdump=$1 nm=$2 exe=$3 bits=$4
    shift 4
    header=$("$objdump" -p "$exe")
    local dll characteristics
    dll=$(header_field DllCharacteristics)
    characteristics=$(awk '/^Characteristics 0x/ { print $2; exit }' <<<"$header")
    has_bit "$dll" 0x40 || fail "no address-space randomisation (DYNAMIC_BASE) in $exe"
    has_bit "$dll" 0x100 || fail "data is executable (no NX_COMPAT) in $exe"
    has_bit "$characteristics" 0x1 && fail "the relocations are stripped from $exe"
    local relocations
    relocations=$(awk '/Base Relocation Directory/ { print $3; exit }' <<<"$header")
    ((16#${relocations:-0} > 0)) || fail "no base relocations in $exe"
    if ((bits == 64)); then
        has_bit "$dll" 0x20 || fail "no high-entropy addresses (HIGH_ENTROPY_VA) in $exe"
    else
        has_bit "$characteristics" 0x20 || fail "not large-address-aware in $exe"
    fi
    [[ $(header_field MajorSubsystemVersion) == 6 && $(header_field MinorSubsystemVersion) == 1 ]] ||
        fail "subsystem version $(header_field MajorSubsystemVersion).$(header_field MinorSubsystemVersion), not 6.1 (Windows 7)"
    local archive
    for archive in "$@"; do
        local protected
        protected=$("$nm" -u "$archive" 2>/dev/null | grep -c '__stack_chk_fail' || true)
        ((protected > 0)) || fail "no stack protector in $(basename "$archive")"
    done
}

imports() {
    local objdump=$1 exe=$2 list=$3
    # "DLL Name: X" opens a table whose rows are "vma hint name".
    local found
    found=$("$objdump" -p "$exe" | awk '
        /^\tDLL Name: / { dll = toupper($3); next }
        /^\tvma:/ { next }
        dll != "" && NF == 0 { dll = ""; next }
        dll != "" && NF >= 3 && $1 ~ /^[0-9a-f]+$/ { print dll, $3 }' | LC_ALL=C sort -u)
    if ! diff -u <(grep -v '^#' "$list" | LC_ALL=C sort -u) <(echo "$found") >&2; then
        fail "the imports of $exe differ from $list (lines with + are new)"
    fi
}

manifest() {
    local exe=$1 text
    # The manifest is stored as UTF-8 text in the resources.
    text=$(tr -d '\r\n' <"$exe" | grep -a -o '<windowsSettings>.*</windowsSettings>' || true)
    grep -q '<dpiAwareness[^>]*>PerMonitorV2, *PerMonitor</dpiAwareness>' <<<"$text" ||
        fail "the manifest of $exe declares no dpiAwareness PerMonitorV2, PerMonitor"
    grep -q '<dpiAware[^>]*>true/pm</dpiAware>' <<<"$text" || fail "the manifest of $exe declares no dpiAware true/pm"
}

mode=$1
shift
case $mode in
    hardening) hardening "$@" ;;
    imports) imports "$@" ;;
    manifest) manifest "$@" ;;
    *) echo "usage: $0 hardening|imports|manifest ..." >&2; exit 2 ;;
esac
((failed == 0)) && echo "check-binary.sh $mode: ok"
exit $failed

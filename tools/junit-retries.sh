#!/bin/bash
# The entries of CTest's JUnit results that tools/wine-run.sh ran again, each
# with the output that came before the last retry:
#   junit-retries.sh RESULTS.xml [LINES]
set -euo pipefail
awk -v keep="${2:-20}" '
    function unescape(text) {
        gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
        gsub(/&apos;/, "\047", text); gsub(/&amp;/, "\\&", text)
        return text
    }
    /<testcase / {
        match($0, /name="[^"]*"/)
        name = unescape(substr($0, RSTART + 6, RLENGTH - 7))
        passed = $0 !~ /status="fail"/
        count = 0
        next
    }
    /wine-run.sh: retried: / {
        printf "RETRIED %s (%s):\n", name, passed ? "passed on a retry" : "failed"
        for (i = (count > keep ? count - keep : 0); i < count; i++) {
            text = line[i % keep]
            sub(/^[ \t]*<system-out>/, "", text)
            print "    " unescape(text)
        }
        print "    " unescape($0)
        count = 0
        next
    }
    { line[count++ % keep] = $0 }
' "$1"
